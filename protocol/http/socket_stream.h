#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <stop_token>
#include <string>

#include "platform/socket.h"

namespace dravik {

// How long a peer may keep us waiting. Time spent counts against the allowance and each byte that moves earns
// some back, so a peer that merely trickles runs out as well.
class TPatience {
 public:
  using TClock = std::chrono::steady_clock;

  // With aBytesPerSecond 0, any progress restores the whole allowance.
  explicit TPatience(TSocket::TTime aAllowance, std::size_t aBytesPerSecond = 0)
      : FAllowance(aAllowance), FBytesPerSecond(aBytesPerSecond) {}

  // The clock starts with the first wait, unless it was started earlier.
  void Start(TClock::time_point aTime) { FDeadline = aTime + FAllowance; }
  TSocket::TTime Left();
  void Moved(std::size_t aBytes);

 private:
  TSocket::TTime FAllowance;
  std::size_t FBytesPerSecond;
  std::optional<TClock::time_point> FDeadline;
};

// What cpp-httplib reads and writes through, on both sides. Its own sockets will not do: they raise SIGPIPE
// in the application that has loaded our driver, fail beyond 1024 descriptors, cannot be interrupted and
// limit each wait instead of the whole.
class TSocketStream final : public httplib::Stream {
 public:
  TSocketStream(TSocket aSocket, TPatience aReading, TPatience aWriting, std::stop_token aStop);

  // Fails any read beyond that many bytes in all.
  void LimitInput(std::uint64_t aBytes) { FInputLimit = aBytes; }
  // Why a read or write failed; empty while none has.
  const std::string& Failure() const { return FFailure; }
  TSocket& Socket() { return FSocket; }

  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* aBuffer, size_t aSize) override;
  ssize_t write(const char* aBytes, size_t aSize) override;
  // The library has no need of these; given the descriptor, it would refuse one beyond 1023.
  void get_remote_ip_and_port(std::string& /*aIp*/, int& /*aPort*/) const override {}
  void get_local_ip_and_port(std::string& /*aIp*/, int& /*aPort*/) const override {}
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  TSocket FSocket;
  TPatience FReading;
  TPatience FWriting;
  const std::stop_token FStop;
  std::array<char, 65536> FBuffer;
  std::string_view FUnread;  // within FBuffer
  std::uint64_t FInputSize = 0;
  std::uint64_t FInputLimit = UINT64_MAX;
  std::string FFailure;
};

}  // namespace dravik
