package dravik.coreclient.base;

import java.io.IOException;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.Properties;
import java.util.stream.Collectors;

/** The file "coreclient.properties", overridden by "name=value" arguments. */
public final class Settings {
  private final Properties values = new Properties();

  /** A mistyped name is refused: "alow=..." must not silently leave the default in force. */
  public Settings(Path file, List<String> overrides) throws IOException {
    Properties given = new Properties();
    if (Files.exists(file)) {
      try (Reader reader = Files.newBufferedReader(file, StandardCharsets.UTF_8)) {
        given.load(reader);
      }
    }
    for (String override : overrides) {
      String[] parts = override.split("=", 2);
      if (parts.length != 2) {
        throw new IllegalArgumentException("Unknown argument \"" + override + "\".");
      }
      given.setProperty(parts[0], parts[1]);
    }

    setDefaults();
    for (String name : given.stringPropertyNames()) {
      if (values.setProperty(name, given.getProperty(name).trim()) == null) {
        throw new IllegalArgumentException("Unknown setting \"" + name + "\".");
      }
    }
  }

  private void setDefaults() {
    values.setProperty("port", "8125");
    values.setProperty("bind", "");
    values.setProperty("allow", "");
    values.setProperty("account", ".");
    values.setProperty("charset", "UTF-8");
    values.setProperty("batch.size", "500");
    values.setProperty("selection.idle.seconds", "3600");
    values.setProperty("programs", "programs");
    values.setProperty("subroutines", "");
    values.setProperty("runtime", "CORECLIENT.RUNTIME");
    values.setProperty("runtime.sessions", "4");
  }

  public String text(String name) {
    return values.getProperty(name);
  }

  public int positiveNumber(String name) {
    if (!text(name).matches("0*[1-9][0-9]{0,8}")) {
      throw new IllegalArgumentException("The setting \"" + name + "\" must be a positive number.");
    }
    return Integer.parseInt(text(name));
  }

  /** The items between commas or blanks. */
  public List<String> list(String name) {
    return Arrays.stream(text(name).split("[,\\s]+"))
        .filter(item -> !item.isEmpty())
        .collect(Collectors.toList());
  }
}
