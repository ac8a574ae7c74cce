#include "tests/support/driver/tunnel.h"

#include <sys/socket.h>

#include <array>
#include <vector>

#include "tests/support/wait.h"

namespace dravik::test {
namespace {

constexpr std::chrono::seconds kPatience(60);

void Pump(TSocket& aFrom, TSocket& aTo, const std::stop_token& aStop) {
  try {
    std::array<char, 16384> buffer{};
    while (const std::size_t size = aFrom.Read(buffer.data(), buffer.size(), aStop)) {
      aTo.Write({buffer.data(), size}, kPatience, aStop);
    }
  } catch (const Exception&) {
    // The other end learns of it by the shutdown.
  }
  shutdown(aTo.Descriptor(), SHUT_WR);
}

void Relay(const std::stop_token& aStop, TSocket aClient, TSocket aServer) {
  const std::jthread answers([&] { Pump(aServer, aClient, aStop); });
  Pump(aClient, aServer, aStop);
}

}  // namespace

TTunnel::TTunnel(int aServerPort)
    : FPort(FreePort()), FListener(FPort), FThread([this, aServerPort](const std::stop_token& stop) {
        std::vector<std::jthread> relays;
        while (auto client = FListener.Accept(stop)) {
          relays.emplace_back(Relay, std::move(*client),
                              TSocket::Connect("127.0.0.1", aServerPort, kPatience, {}, "127.0.0.2"));
        }
      }) {}

}  // namespace dravik::test
