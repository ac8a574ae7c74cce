#include "server/shell/sessions/failed_lookups.h"

#include "server/foundation/logger.h"

namespace dravik {

TFailedLookups::~TFailedLookups() {
  for (const auto& [address, tally] : FTallies) {
    if (tally.FUnlogged > 0) Log(address, tally);
  }
}

void TFailedLookups::Count(std::string_view aRemoteIp, TClock::time_point aNow) {
  const std::lock_guard lock(FLock);
  // Addresses that have gone quiet are forgotten, so that many addresses cannot make the list grow for ever.
  if (aNow - FPruned >= kInterval) {
    std::erase_if(FTallies, [&](const auto& entry) {
      if (aNow - entry.second.FLast < kInterval) return false;
      if (entry.second.FUnlogged > 0) Log(entry.first, entry.second);
      return true;
    });
    FPruned = aNow;
  }
  const auto found = FTallies.find(aRemoteIp);
  if (found == FTallies.end()) {
    FTallies.emplace(std::string(aRemoteIp), TTally{aNow, aNow});
    Logger().Log(llError, "A request from {} named a session that is unknown or not of that address.",
                 aRemoteIp);
    return;
  }
  TTally& tally = found->second;
  ++tally.FUnlogged;
  tally.FLast = aNow;
  if (aNow - tally.FLogged >= kInterval) {
    Log(aRemoteIp, tally);
    tally = {aNow, aNow};
  }
}

void TFailedLookups::Log(std::string_view aRemoteIp, const TTally& aTally) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(aTally.FLast - aTally.FLogged).count();
  Logger().Log(llError,
               "{} more requests from {} named a session that is unknown or not of that address, in {} s.",
               aTally.FUnlogged, aRemoteIp, seconds);
}

}  // namespace dravik
