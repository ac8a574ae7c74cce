package dravik.coreclient.host;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.HostException;
import dravik.coreclient.record.HostCharset;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Deque;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.Semaphore;
import java.util.stream.Collectors;

/**
 * The way to everything that only the host's own runtime can do. Sessions cost a licence and time to start,
 * so there is a limit to them and they are kept between requests. Safe to call from any thread.
 */
public final class RuntimePool {
  private final List<String> command;
  private final Path account;
  private final HostCharset charset;
  private final Semaphore places;
  private final Deque<RuntimeSession> idle = new ArrayDeque<>();
  private final Set<RuntimeSession> open = new HashSet<>();

  public RuntimePool(List<String> command, int sessions, Path account, HostCharset charset) {
    this.command = command;
    this.account = account;
    this.charset = charset;
    this.places = new Semaphore(sessions, true);
  }

  public List<String> select(String file, String clauses, Cancellation cancellation) throws IOException {
    List<String> ids = new ArrayList<>();
    for (byte[] id : ask("SELECT", Arrays.asList(file, clauses), Collections.emptyList(), cancellation)) {
      ids.add(charset.decodeId(id));
    }
    return ids;
  }

  /** One content for each id; null where there is no such record. */
  public List<String> read(String file, List<String> ids, Cancellation cancellation) throws IOException {
    return decode(ask("READ", Arrays.asList(file), ids, cancellation), ids);
  }

  /** One value for each record. */
  public List<String> evaluate(String file, String expression, List<Item> items, Cancellation cancellation)
      throws IOException {
    List<String> ids = items.stream().map(item -> item.id).collect(Collectors.toList());
    List<String> arguments =
        items.stream().map(item -> item.id + Marks.ITEM + item.content).collect(Collectors.toList());
    return decode(ask("EVALUATE", Arrays.asList(file, expression), arguments, cancellation), ids);
  }

  /** One result for each list of arguments. */
  public List<String> call(String subroutine, String company, List<String> calls, Cancellation cancellation)
      throws IOException {
    return decode(ask("CALL", Arrays.asList(subroutine, company), calls, cancellation), calls);
  }

  /** Also ends the sessions that are at work, since they may be the ones that hang. */
  public synchronized void clear() {
    open.forEach(session -> session.process.destroyForcibly());
    open.clear();
    idle.clear();
  }

  private List<String> decode(List<byte[]> results, List<String> ids) {
    if (results.size() != ids.size()) {
      throw new HostException("The runtime gave %d results for %d records.", results.size(), ids.size());
    }
    List<String> texts = new ArrayList<>();
    for (byte[] result : results) {
      texts.add(result == null ? null : charset.decode(result, ids.get(texts.size())));
    }
    return texts;
  }

  private List<byte[]> ask(String verb, List<String> head, List<String> tail, Cancellation cancellation)
      throws IOException {
    List<String> arguments = new ArrayList<>(head);
    arguments.addAll(tail);
    places.acquireUninterruptibly();
    try {
      cancellation.check();
      return ask(borrow(), verb, arguments, cancellation);
    } finally {
      places.release();
    }
  }

  private List<byte[]> ask(RuntimeSession session, String verb, List<String> arguments,
      Cancellation cancellation) throws IOException {
    boolean reusable = false;
    cancellation.watch(session.process);
    try {
      List<byte[]> results = session.ask(verb, arguments);
      cancellation.release(session.process);
      cancellation.check();
      reusable = true;
      return results;
    } finally {
      cancellation.release(session.process);
      giveBack(session, reusable);
    }
  }

  private synchronized RuntimeSession borrow() {
    while (!idle.isEmpty()) {
      RuntimeSession session = idle.pop();
      if (session.process.isAlive()) {
        return session;
      }
      open.remove(session);
    }
    RuntimeSession session = new RuntimeSession(command, account, charset);
    open.add(session);
    return session;
  }

  private synchronized void giveBack(RuntimeSession session, boolean reusable) {
    if (reusable && open.contains(session)) {
      idle.push(session);
    } else {
      open.remove(session);
      session.process.destroyForcibly();
    }
  }
}
