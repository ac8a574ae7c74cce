package dravik.coreclient.query;

import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.FieldRef;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import dravik.coreclient.record.WireText;
import dravik.coreclient.store.Column;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** The column names of a table, from its STANDARD.SELECTION record. Names are found in T24 or in SQL form. */
public final class Dictionary {
  private static final int NAMES = 1;
  private static final int TYPES = 2;
  private static final int NUMBERS = 3;
  private static final int LOCAL_NAMES = 15;
  private static final int LOCAL_NUMBERS = 17;
  private static final Pattern LOCAL_PLACE = Pattern.compile("(?i)LOCAL\\.REF<1,\\s*(0*[1-9]\\d{0,8})\\s*>");

  private static final class Column {
    final String hostName; // null when the host does not know the column by a name of its own
    final FieldRef place; // null when only the host can compute the column

    Column(String hostName, FieldRef place) {
      this.hostName = hostName;
      this.place = place;
    }
  }

  private final Map<String, Column> columns = new HashMap<>();

  /** In the order in which the server names the columns, so that a name means the same on both sides. */
  public Dictionary(Item definition) {
    int entries = Marks.split(definition.field(NAMES), Marks.VALUE).size();
    Map<Integer, String> firstNames = new TreeMap<>();
    for (int entry = 1; entry <= entries; entry++) {
      if (isStored(definition, entry)) {
        firstNames.putIfAbsent(
            Integer.valueOf(value(definition, NUMBERS, entry)), value(definition, NAMES, entry));
      }
    }
    firstNames.forEach((number, name) -> addStored(name, new FieldRef(number, 0)));
    addLocalColumns(definition);
    for (int entry = 1; entry <= entries; entry++) {
      columns.putIfAbsent(key(value(definition, NAMES, entry)), otherColumn(definition, entry));
    }
    // What is left of the bank's own names, the host computes.
    for (String name : Marks.split(definition.field(LOCAL_NAMES), Marks.VALUE)) {
      columns.putIfAbsent(key(name), new Column(name.trim(), null));
    }
    columns.putIfAbsent(key("@ID"), new Column("@ID", FieldRef.ID));
  }

  private static boolean isStored(Item definition, int entry) {
    return value(definition, TYPES, entry).startsWith("D")
        && value(definition, NUMBERS, entry).matches("\\d{1,9}");
  }

  /** A second name for a field, a pointer to a column, or what the host computes. */
  private Column otherColumn(Item definition, int entry) {
    String number = value(definition, NUMBERS, entry);
    if (value(definition, TYPES, entry).startsWith("P") && columns.containsKey(key(number))) {
      return columns.get(key(number));
    }
    return new Column(
        value(definition, NAMES, entry), isStored(definition, entry) ? FieldRef.parse(number) : null);
  }

  private void addLocalColumns(Item definition) {
    Column localRef = columns.get(key("LOCAL.REF"));
    List<String> numbers = Marks.split(definition.field(LOCAL_NUMBERS), Marks.VALUE);
    for (int entry = 1; localRef != null && entry <= numbers.size(); entry++) {
      Matcher place = LOCAL_PLACE.matcher(numbers.get(entry - 1));
      if (place.matches()) {
        addStored(
            value(definition, LOCAL_NAMES, entry), localRef.place.local(Integer.parseInt(place.group(1))));
      }
    }
  }

  /** Clients see a name that occurs again as NAME_1, NAME_2 and so on. */
  private void addStored(String name, FieldRef place) {
    String free = key(name);
    for (int copy = 1; columns.containsKey(free); copy++) {
      free = key(name) + "_" + copy;
    }
    columns.put(free, new Column(free.equals(key(name)) ? name : null, place));
  }

  FieldRef placeOf(String name) {
    FieldRef place = find(name).place;
    if (place == null) {
      throw new RequestException(
          "Field \"%s\" is computed by the host and cannot be evaluated here.", WireText.toUnicode(name));
    }
    return place;
  }

  /** Null when the host has none for it. */
  String hostNameOf(String name) {
    return find(name).hostName;
  }

  private Column find(String name) {
    Column column = columns.get(key(name));
    if (column == null) {
      throw new RequestException("Field \"%s\" not found.", WireText.toUnicode(name));
    }
    return column;
  }

  private static String value(Item definition, int field, int entry) {
    return Marks.piece(definition.field(field), Marks.VALUE, entry).trim();
  }

  private static String key(String name) {
    return name.trim().toUpperCase(Locale.ROOT).replace('.', '_').replace('@', '_');
  }
}
