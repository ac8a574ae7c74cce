package dravik.coreclient.record;

/** Bytes as two upper-case digits each. */
public final class Hex {
  private static final String DIGITS = "0123456789ABCDEF";

  private Hex() {}

  public static String encode(byte[] bytes) {
    StringBuilder text = new StringBuilder(2 * bytes.length);
    for (byte value : bytes) {
      text.append(DIGITS.charAt(value >> 4 & 15)).append(DIGITS.charAt(value & 15));
    }
    return text.toString();
  }

  /** Null for anything but pairs of digits. */
  public static byte[] decode(String text) {
    byte[] bytes = new byte[text.length() / 2];
    for (int place = 0; place < bytes.length; place++) {
      int value =
          Character.digit(text.charAt(2 * place), 16) << 4 | Character.digit(text.charAt(2 * place + 1), 16);
      if (value < 0) {
        return null;
      }
      bytes[place] = (byte) value;
    }
    return text.length() % 2 == 0 ? bytes : null;
  }
}
