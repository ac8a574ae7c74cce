package dravik.coreclient.record;

import dravik.coreclient.base.RequestException;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;

/** Converts between the host's bytes and {@link WireText}. The marks are the same bytes on both sides. */
public final class HostCharset {
  /** T24's text mark. It is no letter of UTF-8 and no mark of ours, so it shows as on a single-byte host. */
  private static final char TEXT_MARK = 0xFB;
  private static final String TEXT_MARK_SHOWN = WireText.fromUnicode(String.valueOf(TEXT_MARK));

  private final Charset charset;

  public HostCharset(String name) {
    if (!name.matches("\\w[\\w.:+-]*") || !Charset.isSupported(name)) {
      throw new IllegalArgumentException("Unknown character set \"" + name + "\".");
    }
    charset = Charset.forName(name);
  }

  /** The id only serves the message; bytes that are no text in this set are an error, not a "?". */
  public String decode(byte[] bytes, String id) {
    String text = WireText.fromBytes(bytes);
    try {
      if (charset.equals(StandardCharsets.UTF_8)) {
        text = text.replace(String.valueOf(TEXT_MARK), TEXT_MARK_SHOWN);
      }
      return recode(text, charset, StandardCharsets.UTF_8);
    } catch (CharacterCodingException error) {
      throw new Item(id, "").error("its text is not " + charset + "; see the setting \"charset\".");
    }
  }

  public String decodeId(byte[] bytes) {
    return decode(bytes, WireText.fromBytes(bytes));
  }

  public byte[] encode(String text) {
    try {
      return WireText.toBytes(recode(text, StandardCharsets.UTF_8, charset));
    } catch (CharacterCodingException error) {
      throw new RequestException("\"%s\" cannot be written in %s.", WireText.toUnicode(text), charset);
    }
  }

  private static String recode(String text, Charset from, Charset to) throws CharacterCodingException {
    StringBuilder result = new StringBuilder(text.length());
    int start = 0;
    for (int place = 0; place < text.length(); place++) {
      if (Marks.isMark(text.charAt(place))) {
        result.append(recodeValue(text.substring(start, place), from, to)).append(text.charAt(place));
        start = place + 1;
      }
    }
    return result.append(recodeValue(text.substring(start), from, to)).toString();
  }

  private static String recodeValue(String value, Charset from, Charset to) throws CharacterCodingException {
    if (WireText.isAscii(value)) {
      return value;
    }
    CharBuffer letters = from.newDecoder().decode(ByteBuffer.wrap(WireText.toBytes(value)));
    if (from.equals(to)) {
      return value;
    }
    String result = StandardCharsets.ISO_8859_1.decode(to.newEncoder().encode(letters)).toString();
    // In a single-byte set the last four letters are taken by the marks.
    if (result.chars().anyMatch(letter -> Marks.isMark((char) letter))) {
      throw new CharacterCodingException();
    }
    return result;
  }
}
