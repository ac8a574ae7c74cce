package dravik.coreclient;

import dravik.coreclient.base.Log;
import dravik.coreclient.base.Settings;
import dravik.coreclient.command.Archive;
import dravik.coreclient.command.Commands;
import dravik.coreclient.host.Routines;
import dravik.coreclient.host.RuntimePool;
import dravik.coreclient.net.AllowedPeers;
import dravik.coreclient.net.Server;
import dravik.coreclient.record.Hex;
import dravik.coreclient.record.HostCharset;
import dravik.coreclient.selection.Selections;
import dravik.coreclient.store.Account;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/** Usage: java -jar coreclient.jar [-nolog] [name=value ...] */
public final class Main {
  private static final int KEY_BYTES = 32;

  private Main() {}

  public static void main(String[] arguments) {
    try {
      List<String> overrides = new ArrayList<>(Arrays.asList(arguments));
      if (overrides.removeAll(Collections.singleton("-nolog"))) {
        Log.disable();
      }
      run(new Settings(Paths.get("coreclient.properties"), overrides));
    } catch (Throwable error) {
      System.err.println(error.getClass().getSimpleName() + ": " + error.getMessage());
      System.exit(1);
    }
  }

  private static void run(Settings settings) throws Exception {
    Path folder = Paths.get(settings.text("account")).toRealPath();
    HostCharset charset = new HostCharset(settings.text("charset"));
    RuntimePool runtime = new RuntimePool(Arrays.asList(settings.text("runtime").split("\\s+")),
        settings.positiveNumber("runtime.sessions"), folder, charset);
    Routines routines = new Routines(
        folder, folder.resolve(settings.text("programs")), settings.list("subroutines"), runtime, charset);
    Account account = new Account(folder, charset, runtime, routines);
    Selections selections = new Selections(account, routines, settings.positiveNumber("batch.size"));
    Path archivePath = Paths.get(Main.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    Archive archive = new Archive(archivePath);
    Commands commands = new Commands(archive, account, selections, routines, runtime);

    int port = settings.positiveNumber("port");
    // New for each run, and shown only on the terminal of whoever started it, where the server reads it.
    byte[] key = new byte[KEY_BYTES];
    new SecureRandom().nextBytes(key);
    Server server = new Server(settings.text("bind"), port, new AllowedPeers(settings.list("allow")),
        Hex.encode(key), Files.size(archivePath), commands);

    int idleSeconds = settings.positiveNumber("selection.idle.seconds");
    Executors.newSingleThreadScheduledExecutor().scheduleWithFixedDelay(
        () -> selections.dropIdle(idleSeconds), 1, 1, TimeUnit.SECONDS);
    Runtime.getRuntime().addShutdownHook(new Thread(() -> {
      selections.dropAll();
      runtime.clear();
    }));

    System.out.println("Dravik core client is serving " + folder + " on port " + port + ".");
    System.out.println("Server key: " + Hex.encode(key));
    // The server that has started us waits for exactly this line.
    System.out.println("Press CTRL-C to stop the server...");
    server.run();
  }
}
