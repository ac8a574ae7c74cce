#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/files.h"

namespace dravik {

// A connection that could not be made, broke or ran out of time. The message names the peer.
struct ESocketError : Exception {
  using Exception::Exception;
};
// The peer took nothing, or sent nothing, for as long as the caller allowed.
struct ESocketTimeout : ESocketError {
  using ESocketError::ESocketError;
};

// A wait that was ended by its stop token.
struct EAbort : Exception {
  EAbort() : Exception("Operation aborted") {}
};

// Nothing for a text that is not a number from 1 to 65535.
std::optional<int> ParsePort(std::string_view aText);

// The addresses of a host, in numbers as TSocket::PeerAddress gives them, each once; none when the name is
// not known.
std::vector<std::string> AddressesOf(const std::string& aHost);

// One end of a TCP connection; it closes with the object. Every wait ends at once, with EAbort,
// when its stop token is requested. One thread may read while another writes.
class TSocket {
 public:
  using TTime = std::chrono::milliseconds;

  // Tries each address of the host, each for at most aLimit. aSourceAddress, when given, is the IPv4 address
  // of our own end.
  static TSocket Connect(const std::string& aHost, int aPort, TTime aLimit, const std::stop_token& aStop = {},
                         const std::string& aSourceAddress = "");

  // Whether a Read would not wait: data has arrived, or the end of the connection.
  bool WaitForData(TTime aLimit, const std::stop_token& aStop = {});

  // What has arrived, at most aSize bytes; 0 when the peer has closed. Without a limit it waits for as long
  // as the peer lives: one that has vanished is noticed by TCP's keep-alive probes after about two minutes.
  std::size_t Read(void* aBuffer, std::size_t aSize, const std::stop_token& aStop = {},
                   std::optional<TTime> aLimit = std::nullopt);

  // Sends everything. aLimit is the longest that the peer may go without taking any of it.
  void Write(std::string_view aBytes, TTime aLimit, const std::stop_token& aStop = {});

  // Ends our direction and waits, dropping its input, for the peer to end its own. Whether it did so in time
  // and took all that was written: a Write alone succeeds as soon as the bytes are queued.
  bool Finish(TTime aLimit, const std::stop_token& aStop = {});

  // In numbers, an IPv4 peer always in the dotted form; the IPv6 loopback address counts as "127.0.0.1".
  const std::string& PeerAddress() const { return FPeerAddress; }

  // For a library that speaks its own protocol over the connection. The descriptor does not block.
  int Descriptor() const { return FDescriptor.Get(); }

 private:
  friend class TListener;

  TSocket(TDescriptor aDescriptor, std::string aPeer, std::string aPeerAddress = "");

  bool Wait(short aEvents, std::optional<TTime> aLimit, const std::stop_token& aStop);
  [[noreturn]] void Fail(std::string_view aAction, int aCode) const;
  [[noreturn]] void TimedOut(std::string_view aAction) const;

  TDescriptor FDescriptor;
  std::string FPeer;  // "host:port"
  std::string FPeerAddress;
};

// A TCP port that is open on every address of this machine, for a protocol in which the client speaks first.
class TListener {
 public:
  // Raises EOSError when the port cannot be opened.
  explicit TListener(int aPort);

  // Waits for the next client; nothing once a stop is requested. The system holds a silent client back for
  // a while, so idle connections cost us nothing.
  std::optional<TSocket> Accept(const std::stop_token& aStop);

  int Descriptor() const { return FSocket.Descriptor(); }

 private:
  TSocket FSocket;
};

}  // namespace dravik
