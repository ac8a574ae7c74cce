#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/socket.h"

namespace dravik::test {

// Passes connections on to a loopback port from 127.0.0.2, so that a server takes its clients for remote ones
// and has them download their files.
class TTunnel {
 public:
  // Given the first bytes of a request: after how many bytes its answer breaks off, if at all. It is called
  // from many threads.
  using TCutter = std::function<std::optional<std::size_t>(std::string_view aRequest)>;

  explicit TTunnel(int aServerPort, TCutter aCutter = {});

  std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }
  // The answers that have lost bytes.
  int CutCount() const { return FCutCount; }

 private:
  void AcceptClients(const std::stop_token& aStop);
  void Relay(TSocket aClient, const std::stop_token& aStop);

  const int FServerPort;
  const TCutter FCutter;
  std::atomic<int> FCutCount = 0;
  const int FPort;
  TListener FListener;
  std::jthread FThread;
};

}  // namespace dravik::test
