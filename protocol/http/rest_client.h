#pragma once

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "protocol/http/rest_error.h"

namespace dravik {

struct TRestSettings {
  std::string FHost;
  std::string FPort;
  // Sent with every request, as Basic authentication, unless both are empty.
  std::string FUserName;
  std::string FPassword;
  std::chrono::milliseconds FConnectTimeout{5000};
  std::chrono::milliseconds FSendTimeout{30000};
  std::chrono::milliseconds FReceiveTimeout{180000};
  // The address that requests come from; empty leaves it to the system.
  std::string FSourceAddress;
};

// While it lives, the requests that this thread makes through any TRestClient also fail as soon as aStop is
// requested, so that a caller who can no longer wait need not. An inner scope stands in for an outer one
// while it lives.
class TRequestStopScope {
 public:
  explicit TRequestStopScope(std::stop_token aStop);
  TRequestStopScope(const TRequestStopScope&) = delete;
  TRequestStopScope& operator=(const TRequestStopScope&) = delete;
  ~TRequestStopScope();

  // That of the innermost scope; one that never stops when there is none.
  static std::stop_token Current();

 private:
  std::stop_token FOuter;
};

// The HTTP client of a Dravik server: no TLS, no proxy, no signals. Each request has a connection of its own,
// so any number of threads may call at once and a restarted server is found again. Failures raise ERestError.
class TRestClient {
 public:
  // Does not contact the server. Raises when the port is no port number.
  explicit TRestClient(TRestSettings aSettings);

  // POST /root/<aName>; the body of an answer with status 200.
  std::string Post(std::string_view aName, const std::string& aBody);

  // Streams a file that the server has handed out into aTarget. A refusal raises "Cannot get result file from
  // server: " with the answer's body; a download that is cut, or stopped through aStop, raises too.
  void GetFile(std::string_view aServerFileName, TFile& aTarget, const std::stop_token& aStop = {});

  // Whether the last connection went to a loopback address; false before the first.
  bool IsLoopback() const { return FIsLoopback; }

  // Fails the requests in progress and all later ones, for a program that is ending.
  void Abort() { FAbort.request_stop(); }

 private:
  class TExchange;

  const TRestSettings FSettings;
  const int FPort;
  std::atomic<bool> FIsLoopback = false;
  std::stop_source FAbort;
};

}  // namespace dravik
