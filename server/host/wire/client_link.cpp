#include "server/host/wire/client_link.h"

#include <chrono>

#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"
#include "server/host/wire/reply.h"

namespace dravik {
namespace {

constexpr TSocket::TTime kSocketTimeout{10'000};

}  // namespace

TClientLink::TClientLink(TParamList aParams, ICoreClient& aClients)
    : FParams(std::move(aParams)),
      FHost(FParams.Get("host")),
      FPort(TextToIntDef(FParams.Get("port"), 0)),
      FClients(aClients) {}

TSocket TClientLink::Connect(const std::stop_token& aStop, TSocket::TTime aLimit) const {
  std::optional<TSocket> socket = TryConnect(aStop, aLimit);
  if (!socket && (FClients.IsRunning(FParams) || Start())) socket = TryConnect(aStop, aLimit);
  if (!socket) {
    throw EJavaClientNotRunning(
        "Could not connect to Dravik java client. Make sure you started \"dravik_startup.sh\" command on T24 "
        "host.");
  }
  return *std::move(socket);
}

TSocket TClientLink::ConnectIfRunning(TSocket::TTime aLimit) const {
  return TSocket::Connect(FHost, FPort, aLimit);
}

std::optional<TSocket> TClientLink::TryConnect(const std::stop_token& aStop, TSocket::TTime aLimit) const
    try {
  return TSocket::Connect(FHost, FPort, aLimit, aStop);
} catch (const ESocketError& error) {
  Logger().Log(llDebug, error.what());
  return std::nullopt;
}

bool TClientLink::Start() const {
  TParamList params = FParams;  // Start writes into its list, and other threads read ours
  return FClients.Start(params);
}

void TClientLink::Restart(std::string_view aHostName) const {
  if (!FClients.IsStarted(FParams)) {
    throw EClientRestartFailed("Failed to restart coreclient.jar on {}. Restart it manually.", aHostName);
  }
  FClients.Stop(FParams);
  Start();  // after a failure the next connection tries once more, and reports it
}

std::string TClientLink::Exchange(TSocket aSocket, const TRequest& aRequest, const std::stop_token& aStop,
                                  std::optional<TSocket::TTime> aSilence) const {
  return Exchange(std::move(aSocket), aRequest, aStop, [&](TSocket& aFrom, char* aBuffer, std::size_t aSize) {
    return aFrom.Read(aBuffer, aSize, aStop, aSilence);
  });
}

std::string TClientLink::Exchange(TSocket aSocket, const TRequest& aRequest, const std::stop_token& aStop,
                                  TSocket::TTime aSilence, TSocket::TTime aCheckEvery,
                                  const std::function<void()>& aCheck) const {
  return Exchange(std::move(aSocket), aRequest, aStop, [&](TSocket& aFrom, char* aBuffer, std::size_t aSize) {
    const auto deadline = std::chrono::steady_clock::now() + aSilence;
    while (!aFrom.WaitForData(aCheckEvery, aStop)) {
      aCheck();
      if (std::chrono::steady_clock::now() >= deadline) break;  // the read below reports the time-out
    }
    return aFrom.Read(aBuffer, aSize, aStop, TSocket::TTime(0));
  });
}

std::string TClientLink::Exchange(TSocket aSocket, const TRequest& aRequest, const std::stop_token& aStop,
                                  const TReadFrom& aRead) const {
  if (Logger().IsLoggable(llDebug))
    Logger().Log(llDebug, "Request: {}", aRequest.Shown(FParams.Get("password")));
  std::string key = FClients.KeyOf(FParams);
  std::string text;
  for (bool isRetry = false;; isRetry = true) {
    TRequest request = aRequest;
    if (!key.empty()) request.Add("Key", key);
    aSocket.Write(request.Line(), kSocketTimeout, aStop);
    std::size_t received = 0;
    try {
      text = ReadFrame([&](char* buffer, std::size_t size) {
        const std::size_t count = aRead(aSocket, buffer, size);
        received += count;
        return count;
      });
      break;
    } catch (const EAssertionFailed&) {
      if (received > 0 || aStop.stop_requested()) throw;
      // A component that this server has just started listens before the server has read its key; a
      // request sent in between is refused, and goes once more with the key that is known now.
      if (std::string known = FClients.KeyOf(FParams); !isRetry && known != key) {
        key = std::move(known);
        aSocket = TSocket::Connect(FHost, FPort, kSocketTimeout, aStop);
        continue;
      }
      // A component refuses a stranger by closing without a word, so that it learns nothing; here that is
      // the likely reason, and the operator needs it named.
      throw EjBaseException(
          "coreclient.jar on {} closed the connection without an answer. It serves only the server that "
          "started it and the addresses that \"allow\" names in coreclient.properties on the T24 host.",
          FHost);
    }
  }
  Logger().Log(llTrace, "Response: {}", text);
  const std::string_view data = CutReply(text);
  CheckResponseFlags(data);
  return std::string(data);
}

}  // namespace dravik
