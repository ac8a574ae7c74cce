package dravik.coreclient.command;

import dravik.coreclient.base.Platform;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.Hex;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Base64;
import java.util.jar.Attributes;
import java.util.jar.JarFile;
import java.util.jar.Manifest;
import java.util.zip.ZipInputStream;

/** The jar that this program runs from. */
public final class Archive {
  private final Path file;
  private final String version;

  public Archive(Path file) throws IOException, NoSuchAlgorithmException {
    this.file = file;
    version = Hex.encode(MessageDigest.getInstance("MD5").digest(Files.readAllBytes(file)));
  }

  /** Of the code that is running: an update counts only after the restart. */
  String version() {
    return version;
  }

  /** Gives the new size. */
  synchronized long replace(String base64) throws IOException {
    Path arriving = file.resolveSibling(file.getFileName() + ".part");
    try {
      Files.write(arriving, Base64.getDecoder().decode(base64), StandardOpenOption.CREATE,
          StandardOpenOption.TRUNCATE_EXISTING, StandardOpenOption.WRITE, StandardOpenOption.SYNC);
      if (!isWholeJar(arriving)) {
        throw new RequestException("The new archive is not a whole, runnable jar.");
      }
      // Windows locks a jar that runs; there the start script moves the new one in.
      Path target = Platform.WINDOWS ? file.resolveSibling(file.getFileName() + ".new") : file;
      return Files.size(Files.move(arriving, target, StandardCopyOption.ATOMIC_MOVE));
    } catch (IllegalArgumentException error) {
      throw new RequestException("The new archive is not Base64 text.");
    } finally {
      Files.deleteIfExists(arriving);
    }
  }

  /**
   * JarFile reads the directory at the archive's end; only reading through as a stream checks each entry's
   * CRC.
   */
  private static boolean isWholeJar(Path candidate) {
    try (JarFile jar = new JarFile(candidate.toFile());
         ZipInputStream entries = new ZipInputStream(Files.newInputStream(candidate))) {
      int count = 0;
      while (entries.getNextEntry() != null) {
        count++;
      }
      Manifest manifest = jar.getManifest();
      String main =
          manifest == null ? null : manifest.getMainAttributes().getValue(Attributes.Name.MAIN_CLASS);
      return count == jar.size() && main != null && jar.getEntry(main.replace('.', '/') + ".class") != null;
    } catch (IOException | IllegalArgumentException broken) {
      return false;
    }
  }
}
