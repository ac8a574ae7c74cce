package dravik.coreclient.net;

import dravik.coreclient.base.Log;
import java.net.InetAddress;
import java.net.UnknownHostException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Predicate;

/**
 * Who is served without the key of this run, as for a component that was started by hand. Whoever is can read
 * every file of the account, and "update" replaces running code.
 */
public final class AllowedPeers {
  /** Where sshd and telnetd, or else the start script, leave the address that a login came from. */
  private static final List<String> LOGIN_VARIABLES =
      Arrays.asList("SSH_CONNECTION", "SSH_CLIENT", "REMOTEHOST");

  private final List<Predicate<InetAddress>> rules = new ArrayList<>();

  /** Each entry is "loopback", "login", a host, or a network such as "10.1.0.0/16". */
  public AllowedPeers(List<String> entries) throws UnknownHostException {
    for (String entry : entries) {
      if (entry.equals("loopback")) {
        rules.add(InetAddress::isLoopbackAddress);
      } else if (entry.equals("login")) {
        addLogin();
      } else if (entry.contains("/")) {
        addNetwork(entry);
      } else {
        addHost(entry);
      }
    }
  }

  boolean allows(InetAddress peer) {
    return rules.stream().anyMatch(rule -> rule.test(peer));
  }

  private void addLogin() {
    for (String variable : LOGIN_VARIABLES) {
      String host = System.getenv().getOrDefault(variable, "").trim().split(" ")[0];
      if (!host.isEmpty()) {
        try {
          addHost(host);
        } catch (UnknownHostException error) {
          Log.write("The login's host %s is not known, so it is not served.", host);
        }
        return;
      }
    }
  }

  private void addHost(String host) throws UnknownHostException {
    rules.add(Arrays.asList(InetAddress.getAllByName(host))::contains);
  }

  private void addNetwork(String entry) throws UnknownHostException {
    String[] parts = entry.split("/", 2);
    byte[] network = InetAddress.getByName(parts[0]).getAddress();
    if (!parts[1].matches("\\d{1,3}") || Integer.parseInt(parts[1]) > 8 * network.length) {
      throw new IllegalArgumentException("\"" + entry + "\" is not a network.");
    }
    int bits = Integer.parseInt(parts[1]);
    rules.add(peer -> sharePrefix(network, peer.getAddress(), bits));
  }

  private static boolean sharePrefix(byte[] network, byte[] address, int bits) {
    boolean same = network.length == address.length;
    for (int bit = 0; same && bit < bits; bit++) {
      same = ((network[bit / 8] ^ address[bit / 8]) & (0x80 >> bit % 8)) == 0;
    }
    return same;
  }
}
