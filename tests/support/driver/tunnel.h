#pragma once

#include <string>
#include <thread>

#include "platform/socket.h"

namespace dravik::test {

// Passes connections on to a loopback port from 127.0.0.2, so that a server takes its clients for remote ones
// and has them download their files.
class TTunnel {
 public:
  explicit TTunnel(int aServerPort);

  std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }

 private:
  const int FPort;
  TListener FListener;
  std::jthread FThread;
};

}  // namespace dravik::test
