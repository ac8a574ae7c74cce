package dravik.coreclient.selection;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.host.Routines;
import dravik.coreclient.net.Reply;
import dravik.coreclient.net.Request;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import dravik.coreclient.store.Account;
import dravik.coreclient.store.Batches;
import dravik.coreclient.store.Column;
import dravik.coreclient.store.Table;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Collectors;

/** Selects, hands out batches and forgets, for all the jobs of all servers. Safe to call from any thread. */
public final class Selections {
  private static final Pattern BATCH_ID = Pattern.compile("([^#]*)#(\\d{1,9})");

  private interface Work {
    void run(Selection selection, SelectionRequest wanted, Table table) throws IOException;
  }

  private final Account account;
  private final Routines routines;
  private final int batchSize;
  private final Map<String, Selection> byToken = new HashMap<>();

  public Selections(Account account, Routines routines, int batchSize) {
    this.account = account;
    this.routines = routines;
    this.batchSize = batchSize;
  }

  public void prepare(Request request, Reply reply) throws IOException {
    begin(request, (selection, wanted, table) -> {
      List<Column> derived = derivedColumns(wanted, table, selection.cancellation);
      int limit = wanted.maxRows == 0 ? Integer.MAX_VALUE : wanted.maxRows;
      List<String> ids =
          limit < 0 ? Collections.emptyList() : table.select(wanted.query, limit, selection.cancellation);
      selection.fill(ids, derived, batchSize).forEach(reply::addLine);
    });
  }

  /** A row limit is one on the result's single row, not on the records that go into it. */
  public void aggregate(Request request, Reply reply) throws IOException {
    begin(request, (selection, wanted, table) -> {
      List<Aggregate> aggregates = new ArrayList<>();
      Marks.split(request.text("AggFields"), ',').forEach(written -> aggregates.add(new Aggregate(written)));
      boolean readsContent = aggregates.stream().anyMatch(Aggregate::readsContent);
      List<String> selected = wanted.maxRows < 0
          ? Collections.emptyList()
          : table.select(wanted.query, Integer.MAX_VALUE, selection.cancellation);
      for (List<String> ids : Batches.of(selected)) {
        List<Item> items = readsContent ? table.read(ids, selection.cancellation) : Table.withoutContent(ids);
        aggregates.forEach(aggregate -> items.forEach(aggregate::add));
      }
      List<String> results = aggregates.stream().map(Aggregate::result).collect(Collectors.toList());
      // With an id, because an empty sum alone would be no line.
      reply.addRecord(new Item("AGG", Marks.join(results, Marks.FIELD)), Collections.emptyList());
    });
  }

  public void readBatch(Request request, Reply reply) throws IOException {
    Matcher batchId = BATCH_ID.matcher(request.text("Id"));
    Selection selection = enter(batchId.matches() ? batchId.group(1) : "");
    try {
      selection.read(Integer.parseInt(batchId.group(2)), reply);
    } finally {
      selection.leave();
    }
  }

  /**
   * Servers on one machine share an address and count their jobs alike, so a request may fit several
   * selections. Each job has made one and finishes once: one that is exhausted can go, whoever made it; of
   * several that are not, none may, and the one that is left over expires.
   */
  public synchronized void finish(Request request) {
    String owner = ownerOf(request);
    List<Selection> fitting = new ArrayList<>(byToken.values());
    fitting.removeIf(selection -> !selection.owner.equals(owner));
    for (Selection selection : fitting) {
      if (fitting.size() == 1 || selection.isExhausted()) {
        drop(selection);
        return;
      }
    }
  }

  /** For the jobs of a server that has gone without finishing them. */
  public void dropIdle(long seconds) {
    dropAll(selection -> selection.isIdleFor(TimeUnit.SECONDS.toNanos(seconds)));
  }

  public void dropAll() {
    dropAll(selection -> true);
  }

  /**
   * The selection is listed first and stays so when the work fails: "finish" must find it, and can cancel
   * it.
   */
  private void begin(Request request, Work work) throws IOException {
    Selection selection = new Selection(ownerOf(request));
    synchronized (this) {
      byToken.put(selection.token, selection);
    }
    try {
      SelectionRequest wanted = new SelectionRequest(request);
      work.run(selection, wanted, selection.use(wanted.open(account, selection.cancellation)));
    } finally {
      selection.leave();
    }
  }

  /** In the order in which the server counts them. */
  private List<Column> derivedColumns(SelectionRequest wanted, Table table, Cancellation cancellation)
      throws IOException {
    List<Column> columns = new ArrayList<>();
    wanted.userFields.forEach(parts -> columns.add(new UserField(parts, wanted.company, routines)));
    for (List<String> parts : wanted.links) {
      columns.add(new LinkField(parts, account, cancellation));
    }
    wanted.expressions.forEach(expression -> columns.add(table.evaluator(expression)));
    return columns;
  }

  private synchronized Selection enter(String token) {
    Selection selection = byToken.get(token);
    if (selection == null) {
      throw new RequestException(
          "The selection is not known: it has finished or expired, or coreclient.jar was restarted.");
    }
    selection.enter();
    return selection;
  }

  private synchronized void dropAll(Predicate<Selection> test) {
    new ArrayList<>(byToken.values()).stream().filter(test).forEach(this::drop);
  }

  private void drop(Selection selection) {
    byToken.remove(selection.token);
    selection.close();
  }

  private static String ownerOf(Request request) {
    return request.peer + " " + request.text("JobId");
  }
}
