package dravik.coreclient.net;

import java.io.IOException;

/** Answers a request, or raises. */
public interface Handler {
  void answer(Request request, Reply reply) throws IOException;
}
