package dravik.coreclient.selection;

import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.FieldRef;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import dravik.coreclient.record.Numbers;
import dravik.coreclient.record.WireText;
import java.math.BigDecimal;

/** "S5", "C0" or "A5": sum, count or average of a field. As in SQL, what is empty takes no part. */
final class Aggregate {
  private final char kind;
  private final FieldRef field;
  private BigDecimal sum = BigDecimal.ZERO;
  private long count;

  Aggregate(String written) {
    if (!written.matches("[SCA].+")) {
      throw new RequestException("\"%s\" is not an aggregate.", WireText.toUnicode(written));
    }
    kind = written.charAt(0);
    field = FieldRef.parse(written.substring(1));
  }

  boolean readsContent() {
    return !field.isId();
  }

  /** A count counts records; a sum and an average take every value and sub-value. */
  void add(Item item) {
    for (String value : Marks.leaves(field.valueIn(item))) {
      if (!value.isEmpty()) {
        count++;
        if (kind == 'C') {
          return;
        }
        sum = sum.add(Numbers.require(value, item));
      }
    }
  }

  String result() {
    if (kind == 'C') {
      return Long.toString(count);
    }
    return count == 0 ? ""
                      : Numbers.format(kind == 'S' ? sum : Numbers.divide(sum, BigDecimal.valueOf(count)));
  }
}
