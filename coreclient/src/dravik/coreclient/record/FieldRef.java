package dravik.coreclient.record;

import dravik.coreclient.base.RequestException;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** Where a column lies in a record: a field, or one value of "LOCAL.REF". */
public final class FieldRef {
  public static final FieldRef ID = new FieldRef(0, 0);

  private static final Pattern WRITTEN = Pattern.compile("(\\d{1,9})(?:\\.(\\d{1,9}))?");

  private final int number;
  private final int localPlace;

  /** The place counts from 1; 0 takes the whole field. */
  public FieldRef(int number, int localPlace) {
    this.number = number;
    this.localPlace = localPlace;
  }

  /** Reads "12", or "12.3" for the third local field inside field 12. */
  public static FieldRef parse(String text) {
    Matcher parts = WRITTEN.matcher(text);
    if (!parts.matches()) {
      throw new RequestException("\"%s\" is not a field number.", WireText.toUnicode(text));
    }
    return new FieldRef(
        Integer.parseInt(parts.group(1)), parts.group(2) == null ? 0 : Integer.parseInt(parts.group(2)));
  }

  public static boolean isWritten(String text) {
    return WRITTEN.matcher(text).matches();
  }

  public FieldRef local(int place) {
    return new FieldRef(number, place);
  }

  public boolean isId() {
    return number == 0;
  }

  public String valueIn(Item item) {
    String field = item.field(number);
    // A local field keeps its values one level down.
    return localPlace == 0
        ? field
        : Marks.piece(field, Marks.VALUE, localPlace).replace(Marks.SUB_VALUE, Marks.VALUE);
  }
}
