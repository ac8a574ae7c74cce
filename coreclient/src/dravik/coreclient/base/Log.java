package dravik.coreclient.base;

import java.util.Locale;

/** One line for each event, on standard error. */
public final class Log {
  private static volatile boolean enabled = true;

  private Log() {}

  public static void disable() {
    enabled = false;
  }

  public static void write(String format, Object... values) {
    if (enabled) {
      String text = String.format(Locale.ROOT, format, values);
      System.err.printf("%tF %<tT %s%n", System.currentTimeMillis(), text);
    }
  }
}
