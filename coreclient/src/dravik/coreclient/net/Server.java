package dravik.coreclient.net;

import dravik.coreclient.base.Log;
import dravik.coreclient.record.WireText;
import java.io.BufferedInputStream;
import java.io.IOException;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * Takes connections and answers the one request of each on a thread of its own. A request is served when it
 * carries the key that this run gave the server that started it, or comes from a peer that the settings name.
 */
public final class Server {
  private static final int BACKLOG = 1024;
  private static final int REQUEST_TIME_MS = 60_000;
  private static final int ACCEPT_RETRY_MS = 100;

  private final ServerSocket listener = new ServerSocket();
  private final AllowedPeers peers;
  private final byte[] key;
  private final Handler handler;
  private final ExecutorService threads = Executors.newCachedThreadPool();

  /** An empty address means all of the host's. */
  public Server(String address, int port, AllowedPeers peers, String key, Handler handler)
      throws IOException {
    this.peers = peers;
    this.key = key.getBytes(StandardCharsets.US_ASCII);
    this.handler = handler;
    try {
      listener.bind(
          address.isEmpty() ? new InetSocketAddress(port) : new InetSocketAddress(address, port), BACKLOG);
    } catch (IOException error) {
      throw new IOException("Cannot listen on port " + port + ": " + error.getMessage(), error);
    }
  }

  public void run() throws InterruptedException {
    while (true) {
      try {
        admit(listener.accept());
      } catch (IOException error) {
        // Out of descriptors, most likely; that passes as requests end.
        Log.write("Cannot take a connection: %s", error);
        Thread.sleep(ACCEPT_RETRY_MS);
      }
    }
  }

  private void admit(Socket connection) {
    String peer = connection.getInetAddress().getHostAddress();
    threads.execute(() -> serve(connection, peer));
  }

  private void serve(Socket connection, String peer) {
    try (Socket socket = connection) {
      socket.setTcpNoDelay(true);
      socket.setSoTimeout(REQUEST_TIME_MS);
      answer(socket, peer, peers.allows(socket.getInetAddress()));
    } catch (IOException error) {
      Log.write("%s: %s", peer, error);
    }
  }

  private void answer(Socket socket, String peer, boolean isNamed) throws IOException {
    Reply reply = new Reply();
    boolean compress = false;
    boolean isServed = false;
    try {
      Request request = Request.read(new BufferedInputStream(socket.getInputStream()), peer);
      if (request == null) {
        return;
      }
      // A stranger gets no answer at all, so it learns nothing of the account, not even that it is one.
      if (!isNamed
          && !MessageDigest.isEqual(key, request.text("Key").getBytes(StandardCharsets.ISO_8859_1))) {
        Log.write("%s: refused", peer);
        return;
      }
      isServed = true;
      Log.write("%s: %s %s", peer, WireText.toUnicode(request.text("Command")),
          WireText.toUnicode(request.text("Table")));
      compress = request.number("Compress") != 0;
      handler.answer(request, reply);
    } catch (IOException | RuntimeException | VirtualMachineError error) {
      Log.write("%s: %s", peer, error);
      // Not even why its request failed: that too would tell a stranger what listens here.
      if (!isNamed && !isServed) {
        return;
      }
      reply = Reply.failure(error);
    }
    reply.send(socket.getOutputStream(), compress);
  }
}
