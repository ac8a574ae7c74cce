#include "server/host/wire/client_link.h"

#include <chrono>

#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"
#include "server/host/wire/reply.h"

namespace dravik {
namespace {

constexpr TSocket::TTime kSocketTimeout{10'000};
// A live component answers "version" in milliseconds, also when it is busy.
constexpr TSocket::TTime kProbeLimit{5'000};

std::string DurationText(std::chrono::milliseconds aTime) {
  if (aTime.count() % 1000 == 0) return fmt::format("{} s", aTime.count() / 1000);
  return fmt::format("{} ms", aTime.count());
}

}  // namespace

TClientLink::TClientLink(TParamList aParams, ICoreClient& aClients)
    : FParams(std::move(aParams)),
      FHost(FParams.Get("host")),
      FPort(TextToIntDef(FParams.Get("port"), 0)),
      FName(fmt::format("{}:{}", FHost, FPort)),
      FClients(aClients) {}

EComponentSilent TClientLink::SilenceError(std::chrono::milliseconds aLimit) const {
  return EComponentSilent("coreclient.jar on {} did not answer within {}.", FName, DurationText(aLimit));
}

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
  return Exchange(
      std::move(aSocket), aRequest, aStop,
      [&](TSocket& aFrom, char* aBuffer, std::size_t aSize) {
        return aFrom.Read(aBuffer, aSize, aStop, aSilence);
      },
      aSilence);
}

std::string TClientLink::Exchange(TSocket aSocket, const TRequest& aRequest, const std::stop_token& aStop,
                                  TSocket::TTime aSilence, TSocket::TTime aCheckEvery,
                                  const std::function<void()>& aCheck) const {
  bool isOverdue = false;
  try {
    return Exchange(
        std::move(aSocket), aRequest, aStop,
        [&](TSocket& aFrom, char* aBuffer, std::size_t aSize) {
          const auto deadline = std::chrono::steady_clock::now() + aSilence;
          while (!aFrom.WaitForData(aCheckEvery, aStop)) {
            aCheck();
            if (std::chrono::steady_clock::now() >= deadline) {
              isOverdue = true;  // the read below reports the time-out
              break;
            }
          }
          return aFrom.Read(aBuffer, aSize, aStop, TSocket::TTime(0));
        },
        aSilence);
  } catch (const EComponentSilent&) {
    if (!isOverdue) throw;
    // Not silent: it has answered every check. Its shell sessions may hang, which a caller can mend.
    throw EjBaseException("coreclient.jar on {} answers, but has not finished its reply within {}.", FName,
                          DurationText(aSilence));
  }
}

std::string TClientLink::Exchange(TSocket aSocket, const TRequest& aRequest, const std::stop_token& aStop,
                                  const TReadFrom& aRead, std::optional<TSocket::TTime> aSilence) const {
  if (Logger().IsLoggable(llDebug))
    Logger().Log(llDebug, "Request: {}", aRequest.Shown(FParams.Get("password")));
  // By where the connection came out, so that every spelling of the host finds the key.
  const std::string address = aSocket.PeerAddress();
  std::string key = FClients.KeyOf(address, FPort);
  std::string text;
  for (bool isRetry = false;; isRetry = true) {
    std::size_t received = 0;
    bool isWritten = false;
    try {
      aSocket.Write(key.empty() ? aRequest.Line() : aRequest.KeyedLine(key), kSocketTimeout, aStop);
      isWritten = true;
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
      if (std::string known = FClients.KeyOf(address, FPort); !isRetry && known != key) {
        key = std::move(known);
        aSocket = TSocket::Connect(FHost, FPort, kSocketTimeout, aStop);
        continue;
      }
      ExplainClose(key, aStop);
    } catch (const ESocketTimeout&) {
      if (aStop.stop_requested()) throw;
      throw SilenceError(isWritten && aSilence ? *aSilence : kSocketTimeout);
    } catch (const ESocketError& error) {
      if (aStop.stop_requested()) throw;
      // Reset, or found gone by the keep-alive probes.
      throw EComponentGone("coreclient.jar on {} closed the connection or died during the request ({}).",
                           FName, error.what());
    }
  }
  Logger().Log(llTrace, "Response: {}", text);
  const std::string_view data = CutReply(text);
  CheckResponseFlags(data);
  return std::string(data);
}

// A component closes on a stranger without a word, so that it learns nothing; so does one that dies. A
// second, small request tells them apart: the one that refused us refuses it too.
void TClientLink::ExplainClose(const std::string& aKey, const std::stop_token& aStop) const {
  std::size_t received = 0;
  try {
    TSocket probe = TSocket::Connect(FHost, FPort, kProbeLimit, aStop);
    const TRequest version("version");
    probe.Write(aKey.empty() ? version.Line() : version.KeyedLine(aKey), kProbeLimit, aStop);
    ReadFrame([&](char* buffer, std::size_t size) {
      const std::size_t count = probe.Read(buffer, size, aStop, kProbeLimit);
      received += count;
      return count;
    });
  } catch (const EAssertionFailed&) {
    if (received == 0 && !aStop.stop_requested()) {
      throw EComponentRefused(
          "coreclient.jar on {} refused this server: it serves only the server that started it, and this one "
          "{}. Stop the component that runs there, and this server starts its own.",
          FName, aKey.empty() ? "did not" : "holds the key of an earlier start");
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    // not there, or not itself: ended all the same
  }
  if (aStop.stop_requested()) throw EAbort();
  throw EComponentGone("coreclient.jar on {} closed the connection or died during the request.", FName);
}

}  // namespace dravik
