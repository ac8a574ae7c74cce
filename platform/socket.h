#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/files.h"

namespace dravik {

// A connection that could not be made, broke or ran out of time. The message names the peer.
struct ESocketError : Exception {
  using Exception::Exception;
};

// A wait that was ended by its stop token.
struct EAbort : Exception {
  EAbort() : Exception("Operation aborted") {}
};

// The client's end of a TCP connection; it closes with the object. Every wait ends at once, with EAbort,
// when its stop token is requested. One thread may read while another writes.
class TSocket {
 public:
  using TTime = std::chrono::milliseconds;

  // Tries each address of the host, each for at most aLimit.
  static TSocket Connect(const std::string& aHost, int aPort, TTime aLimit,
                         const std::stop_token& aStop = {});

  // Whether a Read would not wait: data has arrived, or the end of the connection.
  bool WaitForData(TTime aLimit, const std::stop_token& aStop = {});

  // What has arrived, at most aSize bytes; 0 when the peer has closed. Without a limit it waits for as long
  // as the peer lives: one that has vanished is noticed by TCP's keep-alive probes after about two minutes.
  std::size_t Read(void* aBuffer, std::size_t aSize, const std::stop_token& aStop = {},
                   std::optional<TTime> aLimit = std::nullopt);

  // Sends everything. aLimit is the longest that the peer may go without taking any of it.
  void Write(std::string_view aBytes, TTime aLimit, const std::stop_token& aStop = {});

  // For a library that speaks its own protocol over the connection. The descriptor does not block.
  int Descriptor() const { return FDescriptor.Get(); }

 private:
  TSocket(TDescriptor aDescriptor, std::string aPeer);

  bool Wait(short aEvents, std::optional<TTime> aLimit, const std::stop_token& aStop);
  [[noreturn]] void Fail(std::string_view aAction, int aCode) const;

  TDescriptor FDescriptor;
  std::string FPeer;  // "host:port"
};

}  // namespace dravik
