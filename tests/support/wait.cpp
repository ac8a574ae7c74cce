#include "tests/support/wait.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/files.h"

namespace dravik::test {
namespace {

// Whether bind or connect succeeds for a loopback port.
bool Reaches(decltype(&connect) aCall, int aPort) {
  const TDescriptor probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in address{AF_INET, htons(static_cast<std::uint16_t>(aPort)), {htonl(INADDR_LOOPBACK)}, {}};
  return aCall(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

// An abstract socket name is a machine-wide claim that ends with its process and leaves no file.
TDescriptor Claim(int aPort) {
  TDescriptor claim(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{AF_UNIX, {}};
  fmt::format_to(address.sun_path + 1, "dravik-test-port-{}", aPort);
  if (bind(claim.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return {};
  return claim;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& aCondition, std::chrono::milliseconds aLimit) {
  const auto end = std::chrono::steady_clock::now() + aLimit;
  while (!aCondition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int FreePort() {
  static std::mutex mutex;
  static std::vector<TDescriptor> claims;
  const std::lock_guard lock(mutex);
  std::random_device random;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // Below the range from which the kernel gives ports to outgoing connections.
    const int port = std::uniform_int_distribution(12000, 32000)(random);
    if (TDescriptor claim = Claim(port); claim && Reaches(bind, port)) {
      claims.push_back(std::move(claim));
      return port;
    }
  }
  throw Exception("No free port found.");
}

bool IsListening(int aPort) {
  return Reaches(connect, aPort);
}

}  // namespace dravik::test
