package dravik.coreclient.query;

import dravik.coreclient.record.Item;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;

/** Puts ids in the order of a query. It keeps the sort values of a record, not the record. */
public final class Sorter {
  private static final class Entry {
    final String id;
    final List<List<Value>> keys;

    Entry(String id, List<List<Value>> keys) {
      this.id = id;
      this.keys = keys;
    }
  }

  private final List<SortKey> keys;
  private final List<Expression> expressions;
  private final List<Entry> entries = new ArrayList<>();

  Sorter(List<SortKey> keys, Scope scope) {
    this.keys = keys;
    this.expressions = keys.stream().map(key -> key.operand.bind(scope)).collect(Collectors.toList());
  }

  public void add(Item item) {
    List<List<Value>> values = new ArrayList<>(expressions.size());
    expressions.forEach(expression -> values.add(Value.allOf(expression.evaluate(item))));
    entries.add(new Entry(item.id, values));
  }

  public int count() {
    return entries.size();
  }

  /** Records with equal keys stay in the order in which they were added. */
  public List<String> ids() {
    entries.sort(this::compare);
    return entries.stream().map(entry -> entry.id).collect(Collectors.toList());
  }

  private int compare(Entry left, Entry right) {
    for (int key = 0; key < keys.size(); key++) {
      int order = compare(left.keys.get(key), right.keys.get(key));
      if (order != 0) {
        return keys.get(key).descending ? -order : order;
      }
    }
    return 0;
  }

  private static int compare(List<Value> left, List<Value> right) {
    for (int place = 0; place < Math.min(left.size(), right.size()); place++) {
      int order = left.get(place).sortAgainst(right.get(place));
      if (order != 0) {
        return order;
      }
    }
    return left.size() - right.size();
  }
}
