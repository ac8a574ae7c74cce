package dravik.coreclient.host;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.HostException;
import dravik.coreclient.base.Platform;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.HostCharset;
import dravik.coreclient.record.Marks;
import dravik.coreclient.record.WireText;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.regex.Pattern;

/**
 * What a query may run on the host: the programs in one folder, and the subroutines that the settings name. A
 * program is started without a shell and without arguments; whatever comes from a query reaches it on its
 * standard input.
 */
public final class Routines {
  private static final Pattern NAME = Pattern.compile("[A-Za-z0-9][A-Za-z0-9._]*");
  private static final List<String> ENDINGS =
      Platform.WINDOWS ? Arrays.asList(".exe", ".cmd") : Arrays.asList("");
  private static final String DEFAULT_TYPE = "C.35";

  private final Path account;
  private final Path folder;
  private final List<String> subroutines;
  private final RuntimePool runtime;
  private final HostCharset charset;

  public Routines(
      Path account, Path folder, List<String> subroutines, RuntimePool runtime, HostCharset charset) {
    this.account = account;
    this.folder = folder;
    this.subroutines = subroutines;
    this.runtime = runtime;
    this.charset = charset;
  }

  /** Raises unless a user-defined field of that name exists. */
  public void require(String name) {
    if (!subroutines.contains(name)) {
      program(name);
    }
  }

  /** The type tag of a user-defined field, from the file NAME.type. */
  public String typeOf(String name) throws IOException {
    require(name);
    Path file = folder.resolve(name + ".type");
    return Files.exists(file) ? WireText.fromBytes(Files.readAllBytes(file)).trim() : DEFAULT_TYPE;
  }

  /** One result for each call, whose arguments are separated by field marks. */
  public List<String> call(String name, String company, List<String> calls, Cancellation cancellation)
      throws IOException {
    if (subroutines.contains(name)) {
      return runtime.call(name, company, calls, cancellation);
    }
    try (TempFile output = run(name, company, calls, cancellation)) {
      String text = charset.decode(Files.readAllBytes(output.path), "@" + name);
      List<String> results = Marks.split(text.replace("\r\n", "\n"), '\n');
      if (!results.remove(results.size() - 1).isEmpty() || results.size() != calls.size()) {
        throw new HostException(
            "The program %s printed %d whole lines for %d records.", name, results.size(), calls.size());
      }
      return results;
    }
  }

  /** Runs a program to its end. The caller owns the file with its output. */
  public TempFile run(String name, String company, List<String> lines, Cancellation cancellation)
      throws IOException {
    ProcessBuilder builder = new ProcessBuilder(program(name).toString()).directory(account.toFile());
    builder.environment().put("DRAVIK_COMPANY", company.replaceAll("[^A-Za-z0-9]", ""));
    TempFile output = new TempFile();
    try (TempFile input = new TempFile(); TempFile errors = new TempFile()) {
      Files.write(input.path, charset.encode(joinLines(name, lines)));
      builder.redirectInput(input.path.toFile())
          .redirectOutput(output.path.toFile())
          .redirectError(errors.path.toFile());
      int exitCode = await(builder.start(), cancellation);
      if (exitCode != 0) {
        String complaint = new String(Files.readAllBytes(errors.path), StandardCharsets.UTF_8).trim();
        throw new HostException("The program %s ended with code %d. %s", name, exitCode, complaint);
      }
      return output;
    } catch (IOException | RuntimeException error) {
      output.close();
      throw error;
    }
  }

  private static String joinLines(String name, List<String> lines) {
    StringBuilder text = new StringBuilder();
    for (String line : lines) {
      if (line.indexOf('\n') >= 0) {
        throw new RequestException("An argument of %s holds a line break.", name);
      }
      text.append(line).append('\n');
    }
    return text.toString();
  }

  private static int await(Process process, Cancellation cancellation) throws IOException {
    cancellation.watch(process);
    try {
      int exitCode = process.waitFor();
      cancellation.check();
      return exitCode;
    } catch (InterruptedException error) {
      process.destroyForcibly();
      throw new IOException(error);
    } finally {
      cancellation.release(process);
    }
  }

  private Path program(String name) {
    for (String ending : NAME.matcher(name).matches() ? ENDINGS : Collections.<String>emptyList()) {
      Path file = folder.resolve(name + ending);
      if (Files.isRegularFile(file) && Files.isExecutable(file)) {
        return file;
      }
    }
    throw new RequestException("Program \"%s\" not found on the T24 host.", WireText.toUnicode(name));
  }
}
