package dravik.coreclient.record;

import java.nio.charset.StandardCharsets;

/**
 * Ids, records and values are held the way they travel: as UTF-8 bytes with the marks between them, one
 * {@code char} for each byte. So a mark is never mistaken for a letter, texts compare in the order of their
 * code points, and a record goes from disk to socket without being decoded. Only messages are ordinary
 * strings.
 */
public final class WireText {
  private WireText() {}

  public static String fromUnicode(String text) {
    return fromBytes(text.getBytes(StandardCharsets.UTF_8));
  }

  public static String toUnicode(String text) {
    return new String(toBytes(text), StandardCharsets.UTF_8);
  }

  public static String fromBytes(byte[] bytes) {
    return new String(bytes, StandardCharsets.ISO_8859_1);
  }

  public static byte[] toBytes(String text) {
    return text.getBytes(StandardCharsets.ISO_8859_1);
  }

  public static boolean isAscii(String text) {
    for (int place = 0; place < text.length(); place++) {
      if (text.charAt(place) > 0x7F) {
        return false;
      }
    }
    return true;
  }
}
