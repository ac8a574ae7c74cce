package dravik.coreclient.command;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.Platform;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.host.Routines;
import dravik.coreclient.host.RuntimePool;
import dravik.coreclient.net.Handler;
import dravik.coreclient.net.Reply;
import dravik.coreclient.net.Request;
import dravik.coreclient.record.Marks;
import dravik.coreclient.record.WireText;
import dravik.coreclient.selection.Selections;
import dravik.coreclient.store.Account;
import dravik.coreclient.store.Batches;
import dravik.coreclient.store.Store;
import java.io.IOException;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** The twelve commands of the protocol. */
public final class Commands implements Handler {
  private final Map<String, Handler> handlers = new HashMap<>();
  private final Account account;

  public Commands(
      Archive archive, Account account, Selections selections, Routines routines, RuntimePool runtime) {
    this.account = account;
    handlers.put("version", (request, reply) -> reply.addLine(archive.version()));
    handlers.put(
        "update", (request, reply) -> reply.addLine(Long.toString(archive.replace(request.text("content")))));
    handlers.put("getsysinfo", (request, reply) -> reply.addLine(systemInfo()));
    handlers.put(
        "gettablelist", (request, reply) -> account.fileNames(new Cancellation()).forEach(reply::addLine));
    handlers.put("getrecord", this::sendRecord);
    handlers.put("select", this::sendTable);
    handlers.put("PREPARE", selections::prepare);
    handlers.put("READ.BATCH", selections::readBatch);
    handlers.put("AGG", selections::aggregate);
    handlers.put("udf.type", (request, reply) -> reply.addLine(routines.typeOf(request.text("UDF"))));
    handlers.put("clearpool", (request, reply) -> runtime.clear());
    handlers.put("finish", (request, reply) -> selections.finish(request));
  }

  @Override
  public void answer(Request request, Reply reply) throws IOException {
    Handler handler = handlers.get(request.text("Command"));
    if (handler == null) {
      throw new RequestException("Unknown command \"%s\".", WireText.toUnicode(request.text("Command")));
    }
    handler.answer(request, reply);
  }

  /** The marks stand in it as the raw bytes that they are in a record. */
  private static String systemInfo() {
    return String.format("{\"IDM\":\"%c\",\"FM\":\"%c\",\"VM\":\"%c\",\"SM\":\"%c\",\"OS\":\"%s\"}",
        Marks.ITEM, Marks.FIELD, Marks.VALUE, Marks.SUB_VALUE, Platform.WINDOWS ? "WINNT" : "UNIX");
  }

  private void sendRecord(Request request, Reply reply) throws IOException {
    Cancellation never = new Cancellation();
    account.file(request.text("Table"), never).find(request.text("Id"), never).ifPresent(reply::addContent);
  }

  private void sendTable(Request request, Reply reply) throws IOException {
    Cancellation never = new Cancellation();
    Store store = account.file(request.text("Table"), never);
    for (List<String> ids : Batches.of(store.ids(never))) {
      store.read(ids, never).forEach(item -> reply.addRecord(item, Collections.emptyList()));
    }
  }
}
