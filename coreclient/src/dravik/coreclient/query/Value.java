package dravik.coreclient.query;

import dravik.coreclient.record.Marks;
import dravik.coreclient.record.Numbers;
import java.math.BigDecimal;
import java.util.ArrayList;
import java.util.List;

/** A single value, read as a number once for all its comparisons. */
final class Value {
  private final String text;
  private final BigDecimal number;

  private Value(String text) {
    this.text = text;
    this.number = Numbers.parse(text);
  }

  /** Every value and sub-value; an empty field has one, empty, value. */
  static List<Value> allOf(String field) {
    List<Value> values = new ArrayList<>(1);
    for (String leaf : Marks.leaves(field)) {
      values.add(new Value(leaf));
    }
    return values;
  }

  /** As numbers when both are, else as texts. */
  int compareWith(Value other) {
    return number != null && other.number != null ? number.compareTo(other.number)
                                                  : text.compareTo(other.text);
  }

  /** Sorting needs one order over mixed values, which compareWith is not: empty, then numbers, then texts. */
  int sortAgainst(Value other) {
    return rank() != other.rank() ? rank() - other.rank() : compareWith(other);
  }

  private int rank() {
    return text.isEmpty() ? 0 : number != null ? 1 : 2;
  }
}
