package dravik.coreclient.store;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.query.Dictionary;
import dravik.coreclient.query.EvalParser;
import dravik.coreclient.query.Expression;
import dravik.coreclient.query.HostSyntax;
import dravik.coreclient.query.Query;
import dravik.coreclient.query.Scope;
import dravik.coreclient.query.Sorter;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import java.io.Closeable;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Optional;
import java.util.function.Predicate;
import java.util.function.Supplier;
import java.util.stream.Collectors;

/** A store as a query sees it: with column names, selections and EVAL. Safe to read from any thread. */
public final class Table implements Closeable {
  private final Store store;
  private final boolean concatenated;
  private final Supplier<Dictionary> loader;
  private Dictionary dictionary;

  Table(Store store, boolean concatenated, Supplier<Dictionary> loader) {
    this.store = store;
    this.concatenated = concatenated;
    this.loader = loader;
  }

  public List<Item> read(List<String> ids, Cancellation cancellation) throws IOException {
    List<Item> items = store.read(ids, cancellation);
    if (concatenated) {
      // Clients see all the fields of such a record as the values of its first, so conditions must too.
      items.replaceAll(item -> new Item(item.id, item.content.replace(Marks.FIELD, Marks.VALUE)));
    }
    return items;
  }

  /** At most "limit" ids, in the query's order. */
  public List<String> select(Query query, int limit, Cancellation cancellation) throws IOException {
    Optional<List<String>> byStore =
        concatenated ? Optional.empty() : store.select(query, new HostSyntax(this::dictionary), cancellation);
    List<String> ids = byStore.isPresent() ? byStore.get() : scan(query, limit, cancellation);
    return ids.size() > limit ? new ArrayList<>(ids.subList(0, limit)) : ids;
  }

  public Column evaluator(String text) {
    Optional<Column> byStore = store.evaluator(text, new HostSyntax(this::dictionary));
    return byStore.orElseGet(() -> {
      Expression expression = EvalParser.compile(text, new Scope(this::dictionary));
      return (items, cancellation) -> items.stream().map(expression::evaluate).collect(Collectors.toList());
    });
  }

  private List<String> scan(Query query, int limit, Cancellation cancellation) throws IOException {
    Scope scope = new Scope(this::dictionary);
    Predicate<Item> filter = query.filter(scope);
    Sorter sorter = query.sorter(scope);
    for (List<String> ids : Batches.of(store.ids(cancellation))) {
      if (!query.isSorted() && sorter.count() >= limit) {
        break;
      }
      List<Item> items = scope.readsContent() ? read(ids, cancellation) : withoutContent(ids);
      items.stream().filter(filter).forEachOrdered(sorter::add);
    }
    return sorter.ids();
  }

  public static List<Item> withoutContent(List<String> ids) {
    return ids.stream().map(id -> new Item(id, "")).collect(Collectors.toList());
  }

  private synchronized Dictionary dictionary() {
    if (dictionary == null) {
      dictionary = loader.get();
    }
    return dictionary;
  }

  @Override
  public void close() throws IOException {
    store.close();
  }
}
