package dravik.coreclient.base;

import java.util.Locale;

/** A request that cannot be answered. The message goes to the server behind "&amp;ERROR&amp;". */
public class RequestException extends RuntimeException {
  private static final long serialVersionUID = 1;

  public RequestException(String format, Object... values) {
    super(String.format(Locale.ROOT, format, values));
  }
}
