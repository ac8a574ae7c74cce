package dravik.coreclient.selection;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.FieldRef;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import dravik.coreclient.store.Account;
import dravik.coreclient.store.Batches;
import dravik.coreclient.store.Column;
import dravik.coreclient.store.Table;
import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.stream.Collectors;

/**
 * "12_$_FBNK.SECTOR_$_3": field 3 of the record of that file whose id stands in field 12; empty without one.
 */
final class LinkField implements Column {
  private final FieldRef source;
  private final Table table;
  private final FieldRef target;

  LinkField(List<String> parts, Account account, Cancellation cancellation) throws IOException {
    if (parts.size() != 3) {
      throw new RequestException("A link field needs three parts.");
    }
    source = FieldRef.parse(parts.get(0));
    table = account.table(parts.get(1), cancellation);
    target = FieldRef.parse(parts.get(2));
  }

  @Override
  public List<String> valuesOf(List<Item> items, Cancellation cancellation) throws IOException {
    Set<String> keys = new LinkedHashSet<>();
    items.forEach(item -> keys.addAll(Marks.leaves(source.valueIn(item))));
    keys.remove("");

    Map<String, String> found = new HashMap<>();
    for (List<String> ids : Batches.of(new ArrayList<>(keys))) {
      table.read(ids, cancellation).forEach(linked -> found.put(linked.id, target.valueIn(linked)));
    }
    return items.stream().map(item -> translate(source.valueIn(item), found)).collect(Collectors.toList());
  }

  /**
   * Each of several keys keeps its position, so that it expands beside its result; their values move down.
   */
  private static String translate(String keys, Map<String, String> found) {
    if (Marks.leaves(keys).size() == 1) {
      return found.getOrDefault(keys, "");
    }
    List<String> values = new ArrayList<>();
    for (String value : Marks.split(keys, Marks.VALUE)) {
      List<String> results = Marks.split(value, Marks.SUB_VALUE);
      results.replaceAll(key -> found.getOrDefault(key, "").replace(Marks.VALUE, Marks.SUB_VALUE));
      values.add(Marks.join(results, Marks.SUB_VALUE));
    }
    return Marks.join(values, Marks.VALUE);
  }
}
