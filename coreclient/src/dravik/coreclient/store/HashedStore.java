package dravik.coreclient.store;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.host.RuntimePool;
import dravik.coreclient.query.HostSyntax;
import dravik.coreclient.query.Query;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.WireText;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Iterator;
import java.util.List;
import java.util.Optional;
import java.util.regex.Pattern;

/** A file that only the host's runtime can open. */
final class HashedStore implements Store {
  /** The name becomes a word of a command there. */
  private static final Pattern SAFE_NAME =
      Pattern.compile("[A-Za-z0-9][A-Za-z0-9._-]*(\\$(HIS|NAU|SIM|ARC|DEL))?");

  private final String name;
  private final RuntimePool runtime;

  HashedStore(String name, RuntimePool runtime) {
    if (!SAFE_NAME.matcher(name).matches()) {
      throw new RequestException("The name \"%s\" cannot be passed to the host.", WireText.toUnicode(name));
    }
    this.name = name;
    this.runtime = runtime;
  }

  @Override
  public List<String> ids(Cancellation cancellation) throws IOException {
    List<String> ids = runtime.select(name, "", cancellation);
    Collections.sort(ids);
    return ids;
  }

  @Override
  public List<Item> read(List<String> ids, Cancellation cancellation) throws IOException {
    Iterator<String> id = ids.iterator();
    List<Item> items = new ArrayList<>();
    for (String content : runtime.read(name, ids, cancellation)) {
      Item item = new Item(id.next(), content);
      if (content != null) {
        items.add(item);
      }
    }
    return items;
  }

  @Override
  public Optional<List<String>> select(Query query, HostSyntax syntax, Cancellation cancellation)
      throws IOException {
    Optional<String> clauses = syntax.clauses(query);
    return clauses.isPresent() ? Optional.of(runtime.select(name, clauses.get(), cancellation))
                               : Optional.empty();
  }

  @Override
  public Optional<Column> evaluator(String expression, HostSyntax syntax) {
    return syntax.expression(expression)
        .map(basic -> (items, cancellation) -> runtime.evaluate(name, basic, items, cancellation));
  }
}
