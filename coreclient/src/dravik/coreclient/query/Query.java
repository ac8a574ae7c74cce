package dravik.coreclient.query;

import dravik.coreclient.record.Item;
import java.util.List;
import java.util.function.Predicate;

/** Which records of a table a job wants, and in what order. */
public final class Query {
  /** Null selects everything. */
  final Condition condition;
  final List<SortKey> sortKeys;

  public Query(String where, String orderBy) {
    condition = QueryParser.condition(where);
    sortKeys = QueryParser.sortKeys(orderBy);
  }

  public boolean isSorted() {
    return !sortKeys.isEmpty();
  }

  public Predicate<Item> filter(Scope scope) {
    return condition == null ? item -> true : condition.bind(scope);
  }

  public Sorter sorter(Scope scope) {
    return new Sorter(sortKeys, scope);
  }
}
