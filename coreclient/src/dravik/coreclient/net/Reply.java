package dravik.coreclient.net;

import dravik.coreclient.base.HostException;
import dravik.coreclient.base.Platform;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import dravik.coreclient.record.WireText;
import java.io.BufferedOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.util.List;
import net.jpountz.lz4.LZ4Compressor;
import net.jpountz.lz4.LZ4Factory;

/** The lines of an answer, and their frame. */
public final class Reply {
  private static final String LINE_END = Platform.WINDOWS ? "\r\n" : "\n";
  private static final String ERROR = "&ERROR&";
  private static final String FAIL = "&FAIL&";
  private static final LZ4Compressor COMPRESSOR = LZ4Factory.safeInstance().fastCompressor();

  private final StringBuilder text = new StringBuilder("&START&").append(LINE_END);

  static Reply failure(Throwable error) {
    String message = error instanceof RequestException ? error.getMessage() : error.toString();
    Reply reply = new Reply();
    reply.text.append(error instanceof HostException ? FAIL : ERROR)
        .append(' ')
        .append(WireText.fromUnicode(message))
        .append(LINE_END);
    return reply;
  }

  public void addLine(String line) {
    addChecked(line, new Item(line, ""));
  }

  /** The content alone. */
  public void addContent(Item item) {
    addChecked(withoutItemMark(item.content, item), item);
  }

  /** Id, content and, when there are any, the derived values, with item marks between them. */
  public void addRecord(Item item, List<String> derived) {
    String line = withoutItemMark(item.id, item) + Marks.ITEM + withoutItemMark(item.content, item);
    if (derived.stream().anyMatch(value -> value.indexOf(Marks.FIELD) >= 0)) {
      throw item.error("a computed value holds a field mark, which a reply cannot carry.");
    }
    addChecked(derived.isEmpty()
            ? line
            : line + Marks.ITEM + withoutItemMark(Marks.join(derived, Marks.FIELD), item),
        item);
  }

  private static String withoutItemMark(String part, Item item) {
    refuseIf(part.indexOf(Marks.ITEM) >= 0, item, "an item mark");
    return part;
  }

  /** Nothing is escaped in this protocol, so the server would cut, split or misread such a line. */
  private void addChecked(String line, Item source) {
    refuseIf(line.indexOf('\n') >= 0 || line.startsWith("\r") || line.endsWith("\r"), source, "a line break");
    refuseIf(line.indexOf(0) >= 0, source, "a NUL character");
    refuseIf(
        line.indexOf('&') >= 0 && (line.contains(ERROR) || line.contains(FAIL)), source, "an error marker");
    text.append(line).append(LINE_END);
  }

  private static void refuseIf(boolean found, Item item, String what) {
    if (found) {
      throw item.error("it holds " + what + ", which a reply cannot carry.");
    }
  }

  void send(OutputStream output, boolean compress) throws IOException {
    byte[] raw = WireText.toBytes(text.append("&END&").toString());
    byte[] payload = compress ? COMPRESSOR.compress(raw) : raw;
    DataOutputStream frame = new DataOutputStream(new BufferedOutputStream(output));
    frame.writeInt(payload.length);
    frame.writeBoolean(compress);
    if (compress) {
      frame.writeInt(raw.length);
    }
    frame.write(payload);
    frame.flush();
  }
}
