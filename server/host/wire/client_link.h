#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/socket.h"
#include "server/host/core_client.h"
#include "server/host/wire/reply.h"
#include "server/host/wire/request.h"

namespace dravik {

struct EJavaClientNotRunning : Exception {
  using Exception::Exception;
};
struct EClientRestartFailed : Exception {
  using Exception::Exception;
};
// The component has said nothing for as long as a caller may wait.
struct EComponentSilent : EjBaseException {
  using EjBaseException::EjBaseException;
};
// The component closed the connection, or ended, before its reply began.
struct EComponentGone : EjBaseException {
  using EjBaseException::EjBaseException;
};
// The component serves another server: it closes, as to any stranger, without a word.
struct EComponentRefused : EjBaseException {
  using EjBaseException::EjBaseException;
};

// The way to the component on one T24 host. Each request has a connection of its own, so any number of
// threads may use it at once.
class TClientLink {
 public:
  // aParams has "host" and "port", and what aClients needs to log in there.
  TClientLink(TParamList aParams, ICoreClient& aClients);

  const TParamList& Params() const { return FParams; }
  // "host:port", for messages.
  const std::string& Name() const { return FName; }
  // That the component said nothing for aLimit.
  EComponentSilent SilenceError(std::chrono::milliseconds aLimit) const;

  // Starts the component when it does not answer. aLimit is for each try to connect.
  TSocket Connect(const std::stop_token& aStop, TSocket::TTime aLimit = kConnectLimit) const;
  // For a request that means nothing to a component that has just been started.
  TSocket ConnectIfRunning(TSocket::TTime aLimit) const;

  // The data of the reply; the component's errors are raised, and so are EComponentSilent, EComponentGone and
  // EComponentRefused. aSilence is the longest that it may send nothing.
  std::string Exchange(TSocket aSocket, const TRequest& aRequest, const std::stop_token& aStop,
                       std::optional<TSocket::TTime> aSilence) const;
  // As Exchange, for a reply that a host may take long to make: each time the component has sent nothing for
  // aCheckEvery, aCheck is called, and raises unless the wait may go on.
  std::string Exchange(TSocket aSocket, const TRequest& aRequest, const std::stop_token& aStop,
                       TSocket::TTime aSilence, TSocket::TTime aCheckEvery,
                       const std::function<void()>& aCheck) const;

  // Only a component that this process has started can be restarted; aHostName is for the message.
  void Restart(std::string_view aHostName) const;

 private:
  static constexpr TSocket::TTime kConnectLimit{10'000};

  std::optional<TSocket> TryConnect(const std::stop_token& aStop, TSocket::TTime aLimit) const;
  using TReadFrom = std::function<std::size_t(TSocket&, char*, std::size_t)>;
  std::string Exchange(TSocket aSocket, const TRequest& aRequest, const std::stop_token& aStop,
                       const TReadFrom& aRead, std::optional<TSocket::TTime> aSilence) const;
  // Why the component closed without a word a connection that carried aKey.
  [[noreturn]] void ExplainClose(const std::string& aKey, const std::stop_token& aStop) const;
  bool Start() const;

  const TParamList FParams;
  const std::string FHost;
  const int FPort;
  const std::string FName;
  ICoreClient& FClients;
};

}  // namespace dravik
