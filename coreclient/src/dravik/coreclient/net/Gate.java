package dravik.coreclient.net;

import dravik.coreclient.base.Log;
import java.io.IOException;
import java.net.InetSocketAddress;
import java.nio.ByteBuffer;
import java.nio.channels.SelectionKey;
import java.nio.channels.Selector;
import java.nio.channels.ServerSocketChannel;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Iterator;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;

/**
 * Where every connection waits until it has shown the key, on one thread for all of them, so that a stranger
 * costs no thread and little memory. The server's own requests begin with the key and pass at once. A
 * stranger has a few seconds in all for its whole first line, which may be no longer than the largest real
 * request, and only so many wait at once, in all and from one address. When a bound is reached, the
 * connection that has waited longest from the address with the most of them makes room: a newcomer, such as
 * the server, always gets in, and a crowd from one address crowds out only itself.
 */
final class Gate {
  /** Also for a line of a server that sends its key last, such as an "update" from an older release. */
  static final long FIRST_LINE_NANOS = TimeUnit.SECONDS.toNanos(5);
  static final int WAITING_IN_ALL = 128;
  static final int WAITING_PER_ADDRESS = 16;
  private static final long ACCEPT_PAUSE_NANOS = TimeUnit.MILLISECONDS.toNanos(100);
  private static final int ACCEPTS_PER_ROUND = 1024;
  private static final int READ_SIZE = 16 << 10;

  /** What the gate hands on: a connection that has shown the key, or that the settings name. */
  interface Admit {
    /**
     * The bytes that have come so far, the whole request when they hold it, and whether the peer is named.
     */
    void admit(
        SocketChannel channel, String peer, byte[] start, int length, Request request, boolean isNamed);
  }

  /** A connection that has not shown the key yet. */
  private static final class Waiting {
    final SocketChannel channel;
    final String peer;
    final long deadline;
    SelectionKey key;
    byte[] data = new byte[256];
    int length;
    boolean hasKeyFirst = true;
    Request request;

    Waiting(SocketChannel channel, String peer, long deadline) {
      this.channel = channel;
      this.peer = peer;
      this.deadline = deadline;
    }
  }

  private final ServerSocketChannel listener;
  private final AllowedPeers peers;
  private final byte[] key;
  private final byte[] keyFirst;
  private final int longestLine;
  private final Admit next;
  private final Selector selector = Selector.open();
  private final SelectionKey accepting;
  private final ByteBuffer buffer = ByteBuffer.allocate(READ_SIZE);
  /** In the order of arrival, which is also the order of the deadlines. */
  private final LinkedHashSet<Waiting> waiting = new LinkedHashSet<>();
  private final Map<String, ArrayDeque<Waiting>> byAddress = new HashMap<>();
  private final List<Waiting> passed = new ArrayList<>();
  private long resumeAcceptingAt = -1;

  Gate(ServerSocketChannel listener, AllowedPeers peers, byte[] key, int longestLine, Admit next)
      throws IOException {
    this.listener = listener;
    this.peers = peers;
    this.key = key;
    this.keyFirst = ("{\"Key\":\"" + new String(key, StandardCharsets.ISO_8859_1) + "\"")
                        .getBytes(StandardCharsets.ISO_8859_1);
    this.longestLine = longestLine;
    this.next = next;
    listener.configureBlocking(false);
    accepting = listener.register(selector, SelectionKey.OP_ACCEPT);
  }

  void run() throws IOException {
    while (true) {
      long now = System.nanoTime();
      expire(now);
      if (resumeAcceptingAt >= 0 && now - resumeAcceptingAt >= 0) {
        accepting.interestOps(SelectionKey.OP_ACCEPT);
        resumeAcceptingAt = -1;
      }
      if (passed.isEmpty()) {
        selector.select(millisecondsToNextEvent(now));
      } else {
        // A channel leaves its selector only at the next selection, and blocks only once it has left.
        selector.selectNow();
        handOn();
      }
      for (SelectionKey ready : selector.selectedKeys()) {
        if (!ready.isValid()) {
          continue;
        }
        if (ready == accepting) {
          acceptAll();
        } else if (ready.isReadable()) {
          read((Waiting) ready.attachment());
        }
      }
      selector.selectedKeys().clear();
    }
  }

  private long millisecondsToNextEvent(long now) {
    long next = Long.MAX_VALUE;
    if (!waiting.isEmpty()) {
      next = waiting.iterator().next().deadline - now;
    }
    if (resumeAcceptingAt >= 0) {
      next = Math.min(next, resumeAcceptingAt - now);
    }
    // 0 would wait for ever.
    return next == Long.MAX_VALUE ? 0 : Math.max(1, TimeUnit.NANOSECONDS.toMillis(next) + 1);
  }

  private void expire(long now) {
    for (Iterator<Waiting> oldest = waiting.iterator(); oldest.hasNext();) {
      Waiting stranger = oldest.next();
      if (stranger.deadline - now > 0) {
        break;
      }
      oldest.remove();
      forget(stranger);
      close(stranger.channel);
    }
  }

  private void acceptAll() {
    for (int count = 0; count < ACCEPTS_PER_ROUND; count++) {
      SocketChannel channel;
      try {
        channel = listener.accept();
      } catch (IOException error) {
        // Out of descriptors: a stranger gives up its own, or else the others' requests must end first.
        Log.write("Cannot take a connection: %s", error);
        if (!waiting.isEmpty()) {
          drop(waiting.iterator().next());
        } else {
          accepting.interestOps(0);
          resumeAcceptingAt = System.nanoTime() + ACCEPT_PAUSE_NANOS;
        }
        return;
      }
      if (channel == null) {
        return;
      }
      take(channel);
    }
  }

  private void take(SocketChannel channel) {
    try {
      InetSocketAddress address = (InetSocketAddress) channel.getRemoteAddress();
      String peer = address.getAddress().getHostAddress();
      if (peers.allows(address.getAddress())) {
        next.admit(channel, peer, new byte[0], 0, null, true);
        return;
      }
      ArrayDeque<Waiting> same = byAddress.get(peer);
      if (same != null && same.size() >= WAITING_PER_ADDRESS) {
        drop(same.peekFirst());
      }
      if (waiting.size() >= WAITING_IN_ALL) {
        drop(fullestAddressOldest());
      }
      channel.configureBlocking(false);
      Waiting stranger = new Waiting(channel, peer, System.nanoTime() + FIRST_LINE_NANOS);
      stranger.key = channel.register(selector, SelectionKey.OP_READ, stranger);
      waiting.add(stranger);
      byAddress.computeIfAbsent(peer, unused -> new ArrayDeque<>()).addLast(stranger);
    } catch (IOException error) {
      close(channel);
    }
  }

  private Waiting fullestAddressOldest() {
    Waiting chosen = null;
    int most = 0;
    for (ArrayDeque<Waiting> same : byAddress.values()) {
      if (same.size() > most || same.size() == most && same.peekFirst().deadline < chosen.deadline) {
        most = same.size();
        chosen = same.peekFirst();
      }
    }
    return chosen;
  }

  private void read(Waiting stranger) {
    int count;
    buffer.clear();
    try {
      count = stranger.channel.read(buffer);
    } catch (IOException error) {
      count = -1;
    }
    if (count < 0) {
      drop(stranger);
      return;
    }
    int end = -1;
    for (int at = 0; at < count && end < 0; at++) {
      if (buffer.get(at) == '\n') {
        end = stranger.length + at;
      }
    }
    if ((end < 0 ? stranger.length + count : end) > longestLine) {
      drop(stranger);
      return;
    }
    if (stranger.length + count > stranger.data.length) {
      stranger.data =
          Arrays.copyOf(stranger.data, Math.max(2 * stranger.data.length, stranger.length + count));
    }
    System.arraycopy(buffer.array(), 0, stranger.data, stranger.length, count);
    stranger.length += count;
    if (stranger.hasKeyFirst && stranger.length >= keyFirst.length) {
      stranger.hasKeyFirst = MessageDigest.isEqual(Arrays.copyOf(stranger.data, keyFirst.length), keyFirst);
      if (stranger.hasKeyFirst) {
        pass(stranger, null);
        return;
      }
    }
    if (end >= 0) {
      judge(stranger, end);
    }
  }

  /** A whole line that did not begin with the key: it may still hold it, as an older server sends it. */
  private void judge(Waiting stranger, int end) {
    try {
      Request request = Request.parse(stranger.data, end, stranger.peer);
      if (MessageDigest.isEqual(key, request.text("Key").getBytes(StandardCharsets.ISO_8859_1))) {
        pass(stranger, request);
        return;
      }
    } catch (RuntimeException malformed) {
      // told nothing, as below
    }
    // A stranger gets no answer at all, so it learns nothing of the account, not even that it is one.
    Log.write("%s: refused", stranger.peer);
    drop(stranger);
  }

  private void pass(Waiting stranger, Request request) {
    waiting.remove(stranger);
    forget(stranger);
    stranger.key.cancel();
    stranger.request = request;
    passed.add(stranger);
  }

  private void handOn() {
    for (Waiting admitted : passed) {
      try {
        admitted.channel.configureBlocking(true);
        next.admit(admitted.channel, admitted.peer, admitted.data, admitted.length, admitted.request, false);
      } catch (IOException error) {
        close(admitted.channel);
      }
    }
    passed.clear();
  }

  private void drop(Waiting stranger) {
    waiting.remove(stranger);
    forget(stranger);
    close(stranger.channel);
  }

  private void forget(Waiting stranger) {
    ArrayDeque<Waiting> same = byAddress.get(stranger.peer);
    same.remove(stranger);
    if (same.isEmpty()) {
      byAddress.remove(stranger.peer);
    }
  }

  private static void close(SocketChannel channel) {
    try {
      channel.close();
    } catch (IOException error) {
      // gone already
    }
  }
}
