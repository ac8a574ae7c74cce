package dravik.coreclient.store;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.record.HostCharset;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.attribute.BasicFileAttributes;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** A directory file: each record is a file, and each of its lines a field. */
final class DirectoryStore implements Store {
  private static final int LONGEST_FILE_NAME = 255;

  private final Path folder;
  private final HostCharset charset;
  private final FileNames names;

  DirectoryStore(Path folder, HostCharset charset) {
    this.folder = folder;
    this.charset = charset;
    this.names = new FileNames(folder, charset);
  }

  @Override
  public List<String> ids(Cancellation cancellation) throws IOException {
    List<String> ids = new ArrayList<>();
    try (DirectoryStream<Path> files = Files.newDirectoryStream(folder)) {
      for (Path file : files) {
        cancellation.check();
        if (isRecord(file)) {
          ids.add(names.idOf(file));
        }
      }
    }
    Collections.sort(ids);
    return ids;
  }

  @Override
  public List<Item> read(List<String> ids, Cancellation cancellation) throws IOException {
    List<Item> items = new ArrayList<>(ids.size());
    for (String id : ids) {
      cancellation.check();
      byte[] bytes = readFile(id);
      if (bytes != null) {
        items.add(new Item(id, fieldsOf(charset.decode(bytes, id))));
      }
    }
    // Single records come and go; a file that is gone must not pass for one whose records were all deleted.
    if (items.size() < ids.size() && !Files.isDirectory(folder)) {
      throw new NoSuchFileException(folder.toString());
    }
    return items;
  }

  private byte[] readFile(String id) throws IOException {
    Path file = names.fileOf(id);
    try {
      return file == null ? null : Files.readAllBytes(file);
    } catch (NoSuchFileException missing) {
      return null;
    } catch (IOException error) {
      if (id.length() > LONGEST_FILE_NAME || Files.isDirectory(file)) {
        return null;
      }
      throw error;
    }
  }

  /** Files.isRegularFile would take a file that it may not look at for no record. */
  private static boolean isRecord(Path file) throws IOException {
    try {
      return Files.readAttributes(file, BasicFileAttributes.class).isRegularFile();
    } catch (NoSuchFileException deleted) {
      return false;
    }
  }

  private static String fieldsOf(String text) {
    String lines = text.indexOf('\r') < 0 ? text : text.replace("\r\n", "\n");
    return (lines.endsWith("\n") ? lines.substring(0, lines.length() - 1) : lines).replace('\n', Marks.FIELD);
  }
}
