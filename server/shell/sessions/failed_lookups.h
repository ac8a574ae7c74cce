#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace dravik {

// Counts the requests that name a session that is unknown or another address's, by the address that sent
// them. Whoever tries numbers sends such requests by the thousand each second, so the log gets the first of
// an address at once and then one line for each interval with the count, not a line for each. Safe to call
// from any thread.
class TFailedLookups {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kInterval{60};

  // Logs what is still counted.
  ~TFailedLookups();

  void Count(std::string_view aRemoteIp, TClock::time_point aNow = TClock::now());

 private:
  struct TTally {
    TClock::time_point FLogged;  // when the address's last line was written
    TClock::time_point FLast;    // of the address's last failure
    long FUnlogged = 0;
  };

  // The failures since the last line, up to the last one.
  static void Log(std::string_view aRemoteIp, const TTally& aTally);

  std::mutex FLock;  // guards what follows
  std::map<std::string, TTally, std::less<>> FTallies;
  TClock::time_point FPruned;
};

}  // namespace dravik
