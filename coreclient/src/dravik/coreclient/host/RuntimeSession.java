package dravik.coreclient.host;

import dravik.coreclient.base.HostException;
import dravik.coreclient.base.Log;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.Hex;
import dravik.coreclient.record.HostCharset;
import dravik.coreclient.record.WireText;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * One running copy of the BASIC program CORECLIENT.RUNTIME, whose head describes the dialogue. For one thread
 * at a time.
 */
final class RuntimeSession {
  private static final int LONGEST_HOST_TEXT = 4000;

  private final HostCharset charset;
  final Process process;
  private final BufferedReader output;

  RuntimeSession(List<String> command, Path account, HostCharset charset) {
    this.charset = charset;
    try {
      process = new ProcessBuilder(command).directory(account.toFile()).redirectErrorStream(true).start();
    } catch (IOException error) {
      throw new RequestException(
          "Hashed files need the program of the setting \"runtime\": %s", error.getMessage());
    }
    output = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.ISO_8859_1));
  }

  /** The results in the host's character set; null stands for a record that does not exist. */
  List<byte[]> ask(String verb, List<String> arguments) throws IOException {
    StringBuilder request = new StringBuilder(verb + " " + arguments.size() + "\n");
    for (String argument : arguments) {
      request.append('>').append(Hex.encode(charset.encode(argument))).append('\n');
    }
    try {
      process.getOutputStream().write(WireText.toBytes(request.toString()));
      process.getOutputStream().flush();
    } catch (IOException ended) {
      // What the program printed before it ended says more than "Broken pipe", so that is still read.
      Log.write("Cannot write to the runtime: %s", ended);
    }
    return readResults();
  }

  private List<byte[]> readResults() throws IOException {
    List<byte[]> results = new ArrayList<>();
    StringBuilder hostText = new StringBuilder();
    for (String line = output.readLine(); line != null; line = output.readLine()) {
      // A host that has complained may have gone on with a wrong value, so any text of its own fails the
      // request.
      if (line.equals(".END " + results.size()) && hostText.length() == 0) {
        return results;
      }
      if (line.startsWith(".END")) {
        throw failure(hostText, "The runtime's answer is incomplete.");
      }
      byte[] value = line.startsWith("=") ? Hex.decode(line.substring(1)) : null;
      if (value != null || line.equals("-")) {
        results.add(value);
      } else if (!line.trim().isEmpty() && hostText.length() < LONGEST_HOST_TEXT) {
        hostText.append(line).append('\n');
        closeInput();
      }
    }
    throw failure(hostText, "The runtime ended in the middle of a request.");
  }

  /** After a complaint the program may be waiting in the debugger; without input it leaves. */
  private void closeInput() {
    try {
      process.getOutputStream().close();
    } catch (IOException ended) {
      Log.write("Cannot close the runtime's input: %s", ended);
    }
  }

  private static HostException failure(StringBuilder hostText, String otherwise) {
    return new HostException(
        "%s", hostText.length() > 0 ? WireText.toUnicode(hostText.toString()) : otherwise);
  }
}
