package dravik.coreclient.selection;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.base.Log;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.net.Reply;
import dravik.coreclient.record.Item;
import dravik.coreclient.store.Batches;
import dravik.coreclient.store.Column;
import dravik.coreclient.store.Table;
import java.io.IOException;
import java.util.ArrayList;
import java.util.BitSet;
import java.util.Collections;
import java.util.List;
import java.util.UUID;

/**
 * What one job has selected: ids, and how to make a line of each. Its batches may be read by many threads at
 * once.
 */
final class Selection {
  final String token = UUID.randomUUID().toString();
  final String owner;
  final Cancellation cancellation = new Cancellation();

  private final BitSet unread = new BitSet();
  private Table table;
  private List<Column> columns;
  private List<List<String>> batches = Collections.emptyList();
  private int batchSize;
  private int requests;
  private long lastUse;
  private boolean closed;

  /** The request that makes it counts as being at work on it. */
  Selection(String owner) {
    this.owner = owner;
    enter();
  }

  synchronized void enter() {
    requests++;
  }

  synchronized void leave() {
    requests--;
    lastUse = System.nanoTime();
  }

  /** Takes the table over. */
  synchronized Table use(Table opened) throws IOException {
    table = opened;
    if (closed) {
      close();
      cancellation.check();
    }
    return table;
  }

  /** Gives the batch ids. */
  synchronized List<String> fill(List<String> ids, List<Column> derived, int size) {
    columns = derived;
    batchSize = size;
    batches = Batches.of(ids, size);
    unread.set(0, batches.size());
    List<String> batchIds = new ArrayList<>();
    for (int batch = 0; batch < batches.size(); batch++) {
      batchIds.add(token + "#" + batch * size);
    }
    return batchIds;
  }

  void read(int firstNumber, Reply reply) throws IOException {
    List<Item> items = table.read(batchAt(firstNumber), cancellation);
    List<List<String>> derived = new ArrayList<>();
    for (Column column : columns) {
      derived.add(column.valuesOf(items, cancellation));
    }
    for (int place = 0; place < items.size(); place++) {
      List<String> values = new ArrayList<>(derived.size());
      for (List<String> column : derived) {
        values.add(column.get(place));
      }
      reply.addRecord(items.get(place), values);
    }
    markRead(firstNumber);
  }

  private synchronized List<String> batchAt(int firstNumber) {
    if (batches.isEmpty() || firstNumber % batchSize != 0 || firstNumber / batchSize >= batches.size()) {
      throw new RequestException("The selection has no batch that begins at %d.", firstNumber);
    }
    return batches.get(firstNumber / batchSize);
  }

  private synchronized void markRead(int firstNumber) {
    unread.clear(firstNumber / batchSize);
  }

  /** Whether its job has nothing more to ask for. */
  synchronized boolean isExhausted() {
    return requests == 0 && unread.isEmpty();
  }

  synchronized boolean isIdleFor(long nanoseconds) {
    return requests == 0 && System.nanoTime() - lastUse > nanoseconds;
  }

  synchronized void close() {
    closed = true;
    cancellation.cancel();
    try {
      if (table != null) {
        table.close();
      }
    } catch (IOException error) {
      Log.write("Cannot close a selection: %s", error);
    }
  }
}
