package dravik.coreclient.selection;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.net.Request;
import dravik.coreclient.query.Query;
import dravik.coreclient.store.Account;
import dravik.coreclient.store.Table;
import java.io.IOException;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.regex.Pattern;
import java.util.stream.Collectors;

/** The members that "PREPARE" and "AGG" share. */
public final class SelectionRequest {
  final String table;
  /** 0 is no limit; less selects nothing, which is how a client asks for the columns alone. */
  final int maxRows;
  final Query query;
  final String company;
  final List<String> tableArguments;
  final List<List<String>> userFields;
  final List<List<String>> links;
  final List<String> expressions;

  public SelectionRequest(Request request) {
    table = request.text("Table");
    maxRows = request.number("MaxRows");
    query = new Query(request.text("Where"), request.text("OrderBy"));
    company = request.text("Company");
    tableArguments = parts(request.text("SP"));
    userFields =
        items(request.text("UDF")).stream().map(SelectionRequest::parts).collect(Collectors.toList());
    links = items(request.text("Link")).stream().map(SelectionRequest::parts).collect(Collectors.toList());
    expressions = items(request.text("Eval"));
  }

  Table open(Account account, Cancellation cancellation) throws IOException {
    return table.startsWith("@") ? account.programTable(table, tableArguments, company, cancellation)
                                 : account.table(table, cancellation);
  }

  private static List<String> items(String text) {
    return text.isEmpty() ? Collections.emptyList() : Arrays.asList(text.split(Pattern.quote("_$$_"), -1));
  }

  private static List<String> parts(String item) {
    return Arrays.asList(item.split(Pattern.quote("_$_"), -1));
  }
}
