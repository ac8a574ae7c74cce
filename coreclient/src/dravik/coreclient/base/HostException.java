package dravik.coreclient.base;

/** A failure of the host's own runtime or of a host program. Its text goes behind "&amp;FAIL&amp;". */
public final class HostException extends RequestException {
  private static final long serialVersionUID = 1;

  public HostException(String format, Object... values) {
    super(format, values);
  }
}
