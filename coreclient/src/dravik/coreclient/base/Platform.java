package dravik.coreclient.base;

/** What differs between Unix and Windows hosts. */
public final class Platform {
  public static final boolean WINDOWS = System.getProperty("os.name").startsWith("Windows");

  private Platform() {}
}
