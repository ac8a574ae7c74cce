package dravik.coreclient.net;

import dravik.coreclient.base.Log;
import dravik.coreclient.record.WireText;
import java.io.BufferedInputStream;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.SequenceInputStream;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.nio.channels.ServerSocketChannel;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * Takes connections and answers the one request of each. A request is served when it carries the key that
 * this run gave the server that started it, or comes from a peer that the settings name; until then a
 * connection waits at the {@link Gate}, and only then does it have a thread of its own.
 */
public final class Server {
  private static final int BACKLOG = 4096;
  /** For each read of a request that has shown the key, which may be a long "update". */
  private static final int REQUEST_TIME_MS = 60_000;
  /** Room for an "update" with an archive several times the size of ours, before the key was shown. */
  private static final int LONGEST_FIRST_LINE = 1 << 20;
  private static final int ARCHIVES_IN_FIRST_LINE = 4;

  private final ServerSocketChannel listener = ServerSocketChannel.open();
  private final byte[] key;
  private final Handler handler;
  private final Gate gate;
  private final ExecutorService threads = Executors.newCachedThreadPool();

  /** An empty address means all of the host's. aArchiveSize is that of our own archive. */
  public Server(String address, int port, AllowedPeers peers, String key, long archiveSize, Handler handler)
      throws IOException {
    this.key = key.getBytes(StandardCharsets.US_ASCII);
    this.handler = handler;
    try {
      listener.bind(
          address.isEmpty() ? new InetSocketAddress(port) : new InetSocketAddress(address, port), BACKLOG);
    } catch (IOException error) {
      throw new IOException("Cannot listen on port " + port + ": " + error.getMessage(), error);
    }
    int longest = (int) Math.min(
        Integer.MAX_VALUE - 1L, Math.max(LONGEST_FIRST_LINE, ARCHIVES_IN_FIRST_LINE * archiveSize * 4 / 3));
    gate = new Gate(listener, peers, this.key, longest, this::admit);
  }

  public void run() throws IOException {
    gate.run();
  }

  private void admit(
      SocketChannel channel, String peer, byte[] start, int length, Request request, boolean isNamed) {
    threads.execute(() -> serve(channel, peer, start, length, request, isNamed));
  }

  private void serve(
      SocketChannel channel, String peer, byte[] start, int length, Request request, boolean isNamed) {
    try (Socket socket = channel.socket()) {
      socket.setTcpNoDelay(true);
      socket.setSoTimeout(REQUEST_TIME_MS);
      InputStream input = new SequenceInputStream(
          new ByteArrayInputStream(start, 0, length), new BufferedInputStream(socket.getInputStream()));
      answer(socket, input, peer, request, isNamed);
    } catch (IOException error) {
      Log.write("%s: %s", peer, error);
    }
  }

  private void answer(Socket socket, InputStream input, String peer, Request known, boolean isNamed)
      throws IOException {
    Reply reply = new Reply();
    boolean compress = false;
    try {
      Request request = known != null ? known : Request.read(input, peer);
      if (request == null) {
        return;
      }
      // The gate has seen the key at the start of the line; the object may still name another later on.
      if (!isNamed
          && !MessageDigest.isEqual(key, request.text("Key").getBytes(StandardCharsets.ISO_8859_1))) {
        Log.write("%s: refused", peer);
        return;
      }
      Log.write("%s: %s %s", peer, WireText.toUnicode(request.text("Command")),
          WireText.toUnicode(request.text("Table")));
      compress = request.number("Compress") != 0;
      handler.answer(request, reply);
    } catch (IOException | RuntimeException | VirtualMachineError error) {
      Log.write("%s: %s", peer, error);
      reply = Reply.failure(error);
    }
    reply.send(socket.getOutputStream(), compress);
  }
}
