package dravik.coreclient.store;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.HostException;
import dravik.coreclient.host.TempFile;
import dravik.coreclient.record.HostCharset;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import dravik.coreclient.record.WireText;
import java.io.BufferedInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * An "@" table: what a program printed, one record to a line, led by its id and the item mark. It stays on
 * disk.
 */
final class ProgramStore implements Store {
  private static final class Extent {
    final long start;
    final int length;

    Extent(long start, int length) {
      this.start = start;
      this.length = length;
    }
  }

  private final HostCharset charset;
  private final FileChannel file;
  private final Map<String, Extent> contents = new LinkedHashMap<>();

  ProgramStore(TempFile output, HostCharset charset) throws IOException {
    this.charset = charset;
    try (InputStream input = new BufferedInputStream(Files.newInputStream(output.path))) {
      index(input);
    } catch (IOException | RuntimeException error) {
      output.close();
      throw error;
    }
    file = FileChannel.open(output.path, StandardOpenOption.READ, StandardOpenOption.DELETE_ON_CLOSE);
  }

  private void index(InputStream input) throws IOException {
    StringBuilder line = new StringBuilder();
    long start = 0;
    for (int next = input.read(); next >= 0; next = input.read()) {
      if (next == '\n') {
        add(line.toString(), start);
        start += line.length() + 1;
        line.setLength(0);
      } else {
        line.append((char) next);
      }
    }
    if (line.length() > 0) {
      throw new HostException("The program's last line is not whole.");
    }
  }

  private void add(String line, long start) {
    int mark = line.indexOf(Marks.ITEM);
    if (mark < 1) {
      throw new HostException("Line %d of the program's output has no id.", contents.size() + 1);
    }
    String id = charset.decodeId(WireText.toBytes(line.substring(0, mark)));
    int end = line.length() - (line.endsWith("\r") ? 1 : 0);
    if (contents.put(id, new Extent(start + mark + 1, end - mark - 1)) != null) {
      throw new HostException("The program printed the id \"%s\" twice.", WireText.toUnicode(id));
    }
  }

  @Override
  public List<String> ids(Cancellation cancellation) {
    return new ArrayList<>(contents.keySet());
  }

  @Override
  public List<Item> read(List<String> ids, Cancellation cancellation) throws IOException {
    List<Item> items = new ArrayList<>();
    for (String id : ids) {
      Extent extent = contents.get(id);
      if (extent != null) {
        items.add(new Item(id, charset.decode(read(extent), id)));
      }
    }
    return items;
  }

  private byte[] read(Extent extent) throws IOException {
    ByteBuffer bytes = ByteBuffer.allocate(extent.length);
    while (bytes.hasRemaining()) {
      if (file.read(bytes, extent.start + bytes.position()) < 0) {
        throw new EOFException("The program's output has been cut.");
      }
    }
    return bytes.array();
  }

  @Override
  public void close() throws IOException {
    file.close();
  }
}
