package dravik.coreclient.record;

import java.math.BigDecimal;
import java.math.RoundingMode;

/** Decimal numbers of any length: account numbers and sums of money do not fit a double. */
public final class Numbers {
  private static final int QUOTIENT_DECIMALS = 10;

  private Numbers() {}

  /** A sign, digits and at most one point; null for anything else, such as "1E3". */
  public static BigDecimal parse(String text) {
    int digits = 0;
    int points = 0;
    for (int place = 0; place < text.length(); place++) {
      char letter = text.charAt(place);
      if (letter >= '0' && letter <= '9') {
        digits++;
      } else if (letter == '.') {
        points++;
      } else if (place > 0 || (letter != '-' && letter != '+')) {
        return null;
      }
    }
    return digits > 0 && points <= 1 ? new BigDecimal(text) : null;
  }

  /** A value of a record that has to be a number. */
  public static BigDecimal require(String value, Item source) {
    BigDecimal number = parse(value);
    if (number == null) {
      throw source.error("\"" + WireText.toUnicode(value) + "\" is not a number.");
    }
    return number;
  }

  public static BigDecimal divide(BigDecimal dividend, BigDecimal divisor) {
    return dividend.divide(divisor, QUOTIENT_DECIMALS, RoundingMode.HALF_UP);
  }

  public static String format(BigDecimal number) {
    return number.stripTrailingZeros().toPlainString();
  }
}
