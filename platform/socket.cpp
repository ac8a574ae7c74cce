#include "platform/socket.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/ascii.h"
#include "platform/thread.h"

namespace dravik {
namespace {

using TClock = std::chrono::steady_clock;
using TAddresses = std::unique_ptr<addrinfo, void (*)(addrinfo*)>;

constexpr int kHighestPort = 65535;

struct TOption {
  int FLevel;
  int FName;
  int FValue;
};

constexpr std::array<TOption, 5> kOptions{{
    {IPPROTO_TCP, TCP_NODELAY, 1},
    {SOL_SOCKET, SO_KEEPALIVE, 1},
    {IPPROTO_TCP, TCP_KEEPIDLE, 60},
    {IPPROTO_TCP, TCP_KEEPINTVL, 10},
    {IPPROTO_TCP, TCP_KEEPCNT, 6},
}};

TAddresses Resolve(const std::string& aHost, int aPort) {
  if (aPort < 1 || aPort > kHighestPort) {
    throw ESocketError("Cannot connect to {}:{}: no such port", aHost, aPort);
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int code = getaddrinfo(aHost.c_str(), std::to_string(aPort).c_str(), &hints, &found)) {
    throw ESocketError("Cannot connect to {}:{}: {}", aHost, aPort, gai_strerror(code));
  }
  return {found, freeaddrinfo};
}

int PendingError(int aDescriptor) {
  int code = 0;
  socklen_t size = sizeof code;
  return getsockopt(aDescriptor, SOL_SOCKET, SO_ERROR, &code, &size) == 0 ? code : errno;
}

int PollTime(std::optional<TClock::time_point> aDeadline) {
  if (!aDeadline) return -1;
  const auto left = std::chrono::ceil<TSocket::TTime>(*aDeadline - TClock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, std::numeric_limits<int>::max()));
}

void SetOption(int aDescriptor, const TOption& aOption) {
  setsockopt(aDescriptor, aOption.FLevel, aOption.FName, &aOption.FValue, sizeof aOption.FValue);
}

template <typename TAddress>
bool Bind(int aDescriptor, const TAddress& aAddress) {
  return bind(aDescriptor, reinterpret_cast<const sockaddr*>(&aAddress), sizeof aAddress) == 0;
}

bool BindSource(int aDescriptor, const std::string& aAddress) {
  sockaddr_in source{.sin_family = AF_INET};
  errno = EINVAL;
  return inet_pton(AF_INET, aAddress.c_str(), &source.sin_addr) == 1 && Bind(aDescriptor, source);
}

std::string AddressText(const sockaddr* aAddress, socklen_t aSize) {
  std::array<char, NI_MAXHOST> buffer{};
  getnameinfo(aAddress, aSize, buffer.data(), buffer.size(), nullptr, 0, NI_NUMERICHOST);
  const std::string text = buffer.data();
  constexpr std::string_view kMapped = "::ffff:";
  if (text.starts_with(kMapped) && text.find('.') != std::string::npos) return text.substr(kMapped.size());
  return text == "::1" ? "127.0.0.1" : text;
}

TDescriptor OpenPort(int aPort) {
  constexpr int kType = SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC;
  TDescriptor descriptor(socket(AF_INET6, kType, 0));
  const bool hasIPv6 = static_cast<bool>(descriptor);
  if (!hasIPv6) descriptor = TDescriptor(socket(AF_INET, kType, 0));
  SetOption(descriptor.Get(), {IPPROTO_IPV6, IPV6_V6ONLY, 0});
  SetOption(descriptor.Get(), {SOL_SOCKET, SO_REUSEADDR, 1});
  SetOption(descriptor.Get(), {IPPROTO_TCP, TCP_DEFER_ACCEPT, 30});

  const std::uint16_t port = htons(static_cast<std::uint16_t>(aPort));
  const bool bound = hasIPv6
                         ? Bind(descriptor.Get(), sockaddr_in6{.sin6_family = AF_INET6, .sin6_port = port})
                         : Bind(descriptor.Get(), sockaddr_in{.sin_family = AF_INET, .sin_port = port});
  if (!bound || listen(descriptor.Get(), SOMAXCONN) != 0) {
    const int code = errno;
    throw EOSError(fmt::format("Cannot open port {}", aPort), code);
  }
  return descriptor;
}

}  // namespace

std::optional<int> ParsePort(std::string_view aText) {
  const std::optional<int> port = ParseInt(Trim(aText));
  return port && *port >= 1 && *port <= kHighestPort ? port : std::nullopt;
}

std::vector<std::string> AddressesOf(const std::string& aHost) {
  std::vector<std::string> texts;
  try {
    const TAddresses addresses = Resolve(aHost, 1);
    for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
      std::string text = AddressText(address->ai_addr, address->ai_addrlen);
      if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
    }
  } catch (const ESocketError&) {
    // a name that is not known has no address
  }
  return texts;
}

TSocket::TSocket(TDescriptor aDescriptor, std::string aPeer, std::string aPeerAddress)
    : FDescriptor(std::move(aDescriptor)), FPeer(std::move(aPeer)), FPeerAddress(std::move(aPeerAddress)) {
  for (const TOption& option : kOptions) SetOption(Descriptor(), option);
}

TSocket TSocket::Connect(const std::string& aHost, int aPort, TTime aLimit, const std::stop_token& aStop,
                         const std::string& aSourceAddress) {
  const TAddresses addresses = Resolve(aHost, aPort);
  const std::string peer = fmt::format("{}:{}", aHost, aPort);
  int code = 0;
  for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
    TDescriptor descriptor(socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!descriptor) {
      code = errno;
      // Our own shortage says nothing about the peer, so it is not an ESocketError.
      if (code != EAFNOSUPPORT) throw EOSError("Cannot create a socket", code);
      continue;
    }
    TSocket result(std::move(descriptor), peer, AddressText(address->ai_addr, address->ai_addrlen));
    const bool bound = aSourceAddress.empty() || BindSource(result.Descriptor(), aSourceAddress);
    code = bound && connect(result.Descriptor(), address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
    if (code == EINPROGRESS) {
      code = result.Wait(POLLOUT, aLimit, aStop) ? PendingError(result.Descriptor()) : ETIMEDOUT;
    }
    if (code == 0) return result;
  }
  throw ESocketError("Cannot connect to {}: {}", peer, std::generic_category().message(code));
}

bool TSocket::WaitForData(TTime aLimit, const std::stop_token& aStop) {
  return Wait(POLLIN, aLimit, aStop);
}

std::size_t TSocket::Read(void* aBuffer, std::size_t aSize, const std::stop_token& aStop,
                          std::optional<TTime> aLimit) {
  while (!aStop.stop_requested()) {
    const ssize_t count = recv(Descriptor(), aBuffer, aSize, 0);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EAGAIN && errno != EINTR) Fail("read from", errno);
    if (!Wait(POLLIN, aLimit, aStop)) TimedOut("read from");
  }
  throw EAbort();
}

void TSocket::Write(std::string_view aBytes, TTime aLimit, const std::stop_token& aStop) {
  while (!aBytes.empty()) {
    const ssize_t count = send(Descriptor(), aBytes.data(), aBytes.size(), MSG_NOSIGNAL);
    if (count >= 0) {
      aBytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (errno != EAGAIN && errno != EINTR) Fail("write to", errno);
    if (!Wait(POLLOUT, aLimit, aStop)) TimedOut("write to");
  }
}

bool TSocket::Finish(TTime aLimit, const std::stop_token& aStop) try {
  const TClock::time_point deadline = TClock::now() + aLimit;
  if (shutdown(Descriptor(), SHUT_WR) != 0) return false;
  std::array<char, 16384> dropped;
  while (Read(dropped.data(), dropped.size(), aStop, TTime(PollTime(deadline))) > 0) {
    if (TClock::now() > deadline) return false;
  }
  // A peer that closes with unread input resets the connection. Our own closing counts as one byte.
  int unacknowledged = 0;
  return PendingError(Descriptor()) == 0 && ioctl(Descriptor(), SIOCOUTQ, &unacknowledged) == 0 &&
         unacknowledged <= 1;
} catch (const Exception&) {
  return false;
}

bool TSocket::Wait(short aEvents, std::optional<TTime> aLimit, const std::stop_token& aStop) {
  TDescriptor wake;  // poll passes over a negative descriptor
  if (aStop.stop_possible()) {
    wake = TDescriptor(eventfd(0, EFD_CLOEXEC));
    if (!wake) throw EOSError("Cannot create an event");
  }
  const std::stop_callback onStop(aStop, [&wake] { eventfd_write(wake.Get(), 1); });

  std::optional<TClock::time_point> deadline;
  if (aLimit) deadline = TClock::now() + *aLimit;
  std::array<pollfd, 2> watched{{{Descriptor(), aEvents, 0}, {wake.Get(), POLLIN, 0}}};
  while (poll(watched.data(), watched.size(), PollTime(deadline)) < 0) {
    if (errno != EINTR) Fail("wait for", errno);
  }
  if (aStop.stop_requested()) throw EAbort();
  return watched[0].revents != 0;
}

void TSocket::Fail(std::string_view aAction, int aCode) const {
  throw ESocketError("Cannot {} {}: {}", aAction, FPeer, std::generic_category().message(aCode));
}

void TSocket::TimedOut(std::string_view aAction) const {
  throw ESocketTimeout("Cannot {} {}: {}", aAction, FPeer, std::generic_category().message(ETIMEDOUT));
}

TListener::TListener(int aPort) : FSocket(OpenPort(aPort), fmt::format("port {}", aPort)) {}

std::optional<TSocket> TListener::Accept(const std::stop_token& aStop) {
  while (!aStop.stop_requested()) {
    try {
      FSocket.Wait(POLLIN, std::nullopt, aStop);
      sockaddr_storage storage{};
      auto* const peer = reinterpret_cast<sockaddr*>(&storage);
      socklen_t size = sizeof storage;
      TDescriptor descriptor(accept4(Descriptor(), peer, &size, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!descriptor) throw EOSError("Cannot accept a connection");
      // With little queued, a writer sees the peer's real pace.
      SetOption(descriptor.Get(), {IPPROTO_TCP, TCP_NOTSENT_LOWAT, 128 * 1024});
      const std::string address = AddressText(peer, size);
      return TSocket(std::move(descriptor), address, address);
    } catch (const Exception&) {
      // Short of descriptors, or the client has gone: neither may end the server or make it spin.
      SleepUnlessStopped(aStop, TSocket::TTime(10));
    }
  }
  return std::nullopt;
}

}  // namespace dravik
