package dravik.coreclient.store;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.query.HostSyntax;
import dravik.coreclient.query.Query;
import dravik.coreclient.record.Item;
import java.io.Closeable;
import java.io.IOException;
import java.util.Collections;
import java.util.List;
import java.util.Optional;

/** The records of one file. Safe to call from any thread. */
public interface Store extends Closeable {
  /** Every id, in the order of a query that asks for none. */
  List<String> ids(Cancellation cancellation) throws IOException;

  /** In the order of the ids, less those that do not exist. */
  List<Item> read(List<String> ids, Cancellation cancellation) throws IOException;

  /** The result of a query, if the store has a better way to it than being read from end to end. */
  default Optional<List<String>> select(Query query, HostSyntax syntax, Cancellation cancellation)
      throws IOException {
    return Optional.empty();
  }

  /** The column of an EVAL, if the store evaluates it itself. */
  default Optional<Column> evaluator(String expression, HostSyntax syntax) {
    return Optional.empty();
  }

  default Optional<Item> find(String id, Cancellation cancellation) throws IOException {
    return read(Collections.singletonList(id), cancellation).stream().findFirst();
  }

  @Override
  default void close() throws IOException {}
}
