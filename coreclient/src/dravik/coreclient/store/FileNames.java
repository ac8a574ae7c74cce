package dravik.coreclient.store;

import dravik.coreclient.base.Platform;
import dravik.coreclient.record.Hex;
import dravik.coreclient.record.HostCharset;
import dravik.coreclient.record.WireText;
import java.net.URI;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Between ids and the names in a folder. On Unix a name is bytes, which Java would decode by the login's
 * locale and so lose; the URI of a path keeps them.
 */
final class FileNames {
  private static final Pattern ESCAPE = Pattern.compile("%(..)");
  private static final Pattern NO_PLAIN_NAME = Pattern.compile(Platform.WINDOWS
          ? "(?i)[\\x00-\\x1F/\\\\:*?\"<>|]|[. ]$|^$|^(CON|PRN|AUX|NUL|COM\\d|LPT\\d)(\\.|$)"
          : "[\\x00/]|\\A\\.{0,2}\\z");

  private final Path folder;
  private final HostCharset charset;

  FileNames(Path folder, HostCharset charset) {
    this.folder = folder;
    this.charset = charset;
  }

  String idOf(Path file) {
    String name = file.getFileName().toString();
    if (Platform.WINDOWS || (WireText.isAscii(name) && name.indexOf('?') < 0)) {
      return WireText.fromUnicode(name);
    }
    String path = file.toUri().getRawPath();
    StringBuffer bytes = new StringBuffer();
    Matcher escape = ESCAPE.matcher(path.substring(path.lastIndexOf('/') + 1));
    while (escape.find()) {
      escape.appendReplacement(bytes, "");
      bytes.append((char) Integer.parseInt(escape.group(1), 16));
    }
    return charset.decodeId(WireText.toBytes(escape.appendTail(bytes).toString()));
  }

  /** Null for an id that would name anything but an entry of the folder. */
  Path fileOf(String id) {
    if (NO_PLAIN_NAME.matcher(id).find()) {
      return null;
    }
    if (Platform.WINDOWS || WireText.isAscii(id)) {
      return folder.resolve(WireText.toUnicode(id));
    }
    String escaped = Hex.encode(charset.encode(id)).replaceAll("..", "%$0");
    return Paths.get(URI.create(folder.toUri().toString().replaceFirst("/?$", "/") + escaped));
  }
}
