package dravik.coreclient.store;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.host.Routines;
import dravik.coreclient.host.RuntimePool;
import dravik.coreclient.query.Dictionary;
import dravik.coreclient.record.HostCharset;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import dravik.coreclient.record.WireText;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Optional;
import java.util.regex.Pattern;

/**
 * The files of a jBASE account. A name from a request is only ever a key into the VOC, so nothing can be
 * reached that the VOC does not point to. Nothing is cached: the host's files change while we run.
 */
public final class Account {
  private static final String VOC = "VOC";
  private static final String PROGRAM_FILE = "F.PGM.FILE";
  private static final String DEFINITIONS = "F.STANDARD.SELECTION";
  private static final Pattern FILE_ENTRY = Pattern.compile("F( .*)?");
  private static final Pattern FILE_NAME =
      Pattern.compile("(?:F[A-Z0-9]{3}\\.|F\\.)?(.*?)(?:\\$HIS|\\$NAU|\\$SIM)?\\z", Pattern.DOTALL);

  private final Path folder;
  private final HostCharset charset;
  private final RuntimePool runtime;
  private final Routines routines;

  public Account(Path folder, HostCharset charset, RuntimePool runtime, Routines routines) {
    this.folder = folder;
    this.charset = charset;
    this.runtime = runtime;
    this.routines = routines;
  }

  public List<String> fileNames(Cancellation cancellation) throws IOException {
    Store voc = storeAt(VOC, VOC);
    List<String> names = new ArrayList<>();
    for (List<String> ids : Batches.of(voc.ids(cancellation))) {
      voc.read(ids, cancellation).stream().filter(Account::isFileEntry).forEach(entry -> names.add(entry.id));
    }
    return names;
  }

  public Store file(String name, Cancellation cancellation) throws IOException {
    return findFile(name, cancellation)
        .orElseThrow(() -> new RequestException("Table \"%s\" not found in VOC.", WireText.toUnicode(name)));
  }

  public Table table(String name, Cancellation cancellation) throws IOException {
    String application = FILE_NAME.matcher(name).replaceFirst("$1");
    Store store = file(name, cancellation);
    boolean concatenated = !name.equals(PROGRAM_FILE)
        && findRecord(PROGRAM_FILE, application, cancellation)
               .filter(program -> program.field(1).equals("T"))
               .isPresent();
    return new Table(store, concatenated, () -> dictionary(application, cancellation));
  }

  /** Runs the program behind a name that begins with "@". */
  public Table programTable(String name, List<String> arguments, String company, Cancellation cancellation)
      throws IOException {
    List<String> input = Collections.singletonList(Marks.join(arguments, Marks.FIELD));
    Store store = new ProgramStore(routines.run(name.substring(1), company, input, cancellation), charset);
    return new Table(store, false, () -> dictionary(name, cancellation));
  }

  private Dictionary dictionary(String application, Cancellation cancellation) {
    try {
      Optional<Item> definition = findRecord(DEFINITIONS, application, cancellation);
      if (!definition.isPresent()) {
        throw new RequestException(
            "\"%s\" definition not found in %s table.", WireText.toUnicode(application), DEFINITIONS);
      }
      return new Dictionary(definition.get());
    } catch (IOException error) {
      throw new UncheckedIOException(error);
    }
  }

  private Optional<Item> findRecord(String file, String id, Cancellation cancellation) throws IOException {
    Optional<Store> store = findFile(file, cancellation);
    return store.isPresent() ? store.get().find(id, cancellation) : Optional.empty();
  }

  private Optional<Store> findFile(String name, Cancellation cancellation) throws IOException {
    return storeAt(VOC, VOC)
        .find(name, cancellation)
        .filter(Account::isFileEntry)
        .map(entry -> storeAt(name, entry.field(2)));
  }

  private static boolean isFileEntry(Item entry) {
    return FILE_ENTRY.matcher(entry.field(1)).matches() && !entry.field(2).isEmpty();
  }

  /** Whatever is no directory is left to the runtime, which also knows stubs and paths with variables. */
  private Store storeAt(String name, String path) {
    Path place = folder.resolve(WireText.toUnicode(path));
    return Files.isDirectory(place) ? new DirectoryStore(place, charset) : new HashedStore(name, runtime);
  }
}
