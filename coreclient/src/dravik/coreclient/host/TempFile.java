package dravik.coreclient.host;

import java.io.Closeable;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/** A file that only this user can read, deleted when it is closed. */
public final class TempFile implements Closeable {
  public final Path path;

  TempFile() throws IOException {
    path = Files.createTempFile("coreclient", ".tmp");
  }

  @Override
  public void close() throws IOException {
    Files.deleteIfExists(path);
  }
}
