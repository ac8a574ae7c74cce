#include "tests/support/driver/tunnel.h"

#include <sys/socket.h>

#include <array>
#include <future>
#include <limits>
#include <list>

#include "tests/support/wait.h"

namespace dravik::test {
namespace {

constexpr std::chrono::seconds kPatience(60);
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

using TBuffer = std::array<char, 16384>;

// False when there was more than aLimit to pass on.
bool Pump(TSocket& aFrom, TSocket& aTo, std::size_t aLimit, const std::stop_token& aStop) {
  bool isWhole = true;
  try {
    TBuffer buffer{};
    while (const std::size_t size = isWhole ? aFrom.Read(buffer.data(), buffer.size(), aStop) : 0) {
      isWhole = size <= aLimit;
      aTo.Write({buffer.data(), std::min(size, aLimit)}, kPatience, aStop);
      aLimit -= std::min(size, aLimit);
    }
  } catch (const Exception&) {
    // The other end learns of it by the shutdown.
  }
  shutdown(aTo.Descriptor(), SHUT_WR);
  return isWhole;
}

}  // namespace

TTunnel::TTunnel(int aServerPort, TCutter aCutter)
    : FServerPort(aServerPort),
      FCutter(std::move(aCutter)),
      FPort(FreePort()),
      FListener(FPort),
      FThread(std::bind_front(&TTunnel::AcceptClients, this)) {}

void TTunnel::AcceptClients(const std::stop_token& aStop) {
  std::list<std::future<void>> relays;
  while (auto client = FListener.Accept(aStop)) {
    relays.remove_if([](const auto& relay) {
      return relay.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    relays.push_back(std::async(std::launch::async, &TTunnel::Relay, this, std::move(*client), aStop));
  }
}

// A failure ends in the relay's future; the client sees its connection closed.
void TTunnel::Relay(TSocket aClient, const std::stop_token& aStop) {
  TSocket server = TSocket::Connect("127.0.0.1", FServerPort, kPatience, aStop, "127.0.0.2");
  TBuffer buffer{};
  const std::string_view request(buffer.data(), aClient.Read(buffer.data(), buffer.size(), aStop));
  const std::size_t limit = FCutter ? FCutter(request).value_or(kNoLimit) : kNoLimit;
  server.Write(request, kPatience, aStop);

  const std::jthread rest([&] { Pump(aClient, server, kNoLimit, aStop); });
  if (!Pump(server, aClient, limit, aStop)) ++FCutCount;
}

}  // namespace dravik::test
