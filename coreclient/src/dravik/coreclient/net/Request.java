package dravik.coreclient.net;

import com.google.gson.stream.JsonReader;
import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.WireText;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.StringReader;
import java.nio.charset.StandardCharsets;
import java.util.HashMap;
import java.util.Map;

/** One line of JSON: a flat object. */
public final class Request {
  /** Room for an "update" with an archive many times the size of ours. */
  private static final int LONGEST_LINE = 16 << 20;

  public final String peer;
  private final Map<String, String> members = new HashMap<>();

  private Request(String peer) {
    this.peer = peer;
  }

  /** Null when the peer closes without a word, as a server does that only looks whether we run. */
  static Request read(InputStream input, String peer) throws IOException {
    ByteArrayOutputStream line = new ByteArrayOutputStream();
    for (int next = input.read(); next != '\n'; next = input.read()) {
      if (next < 0 && line.size() == 0) {
        return null;
      }
      if (next < 0 || line.size() == LONGEST_LINE) {
        throw new RequestException("The request has no end.");
      }
      line.write(next);
    }
    return parse(line.toByteArray(), line.size(), peer);
  }

  /** The first {@code length} bytes of {@code line}, which hold the JSON object. */
  static Request parse(byte[] line, int length, String peer) {
    Request request = new Request(peer);
    try (JsonReader json =
             new JsonReader(new StringReader(new String(line, 0, length, StandardCharsets.UTF_8)))) {
      json.beginObject();
      while (json.hasNext()) {
        request.members.put(json.nextName(), WireText.fromUnicode(json.nextString()));
      }
      json.endObject();
    } catch (IOException | IllegalStateException error) {
      throw new RequestException("The request is not a JSON object of texts and numbers.");
    }
    return request;
  }

  /** As {@link WireText}; empty when the member is missing. */
  public String text(String name) {
    return members.getOrDefault(name, "");
  }

  /** 0 when the member is missing. */
  public int number(String name) {
    try {
      return Integer.parseInt(members.getOrDefault(name, "0"));
    } catch (NumberFormatException error) {
      throw new RequestException("\"%s\" is not a number.", name);
    }
  }
}
