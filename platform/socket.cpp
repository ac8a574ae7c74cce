#include "platform/socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <system_error>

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

}  // namespace

TSocket::TSocket(TDescriptor aDescriptor, std::string aPeer)
    : FDescriptor(std::move(aDescriptor)), FPeer(std::move(aPeer)) {
  for (const TOption& option : kOptions) {
    setsockopt(Descriptor(), option.FLevel, option.FName, &option.FValue, sizeof option.FValue);
  }
}

TSocket TSocket::Connect(const std::string& aHost, int aPort, TTime aLimit, const std::stop_token& aStop) {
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
    TSocket result(std::move(descriptor), peer);
    code = connect(result.Descriptor(), address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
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
    if (!Wait(POLLIN, aLimit, aStop)) Fail("read from", ETIMEDOUT);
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
    if (!Wait(POLLOUT, aLimit, aStop)) Fail("write to", ETIMEDOUT);
  }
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

}  // namespace dravik
