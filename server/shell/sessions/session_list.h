#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "server/providers/provider_list.h"
#include "server/shell/sessions/failed_lookups.h"
#include "server/shell/sessions/session.h"

namespace dravik {

// The client sessions of a server, which have no time-out. A session answers only the address that opened it;
// any other gets EInvalidSession, as for an unknown number, and each such request is counted. Clients behind
// one address are kept apart only by their numbers, so a number is drawn at random and tells nothing of
// another: 63 bits for a wide session, 31 for a client of the narrow form. Safe to call from any thread.
class TSessionList {
 public:
  TSessionList(const TProviderList& aProviders, TJobList& aJobList, TDownloadRegister& aDownloads)
      : FProviders(aProviders), FJobList(aJobList), FDownloads(aDownloads) {}

  // Connects to the data source that the connection text names, if any.
  std::shared_ptr<TSession> AddNewSession(const std::string& aUrl, const std::string& aRemoteIp,
                                          bool aIsWide);
  std::shared_ptr<TSession> Find(TSessionId aSessionId, std::string_view aRemoteIp);
  // Raises EInvalidSession, as for an unknown number, and counts it.
  [[noreturn]] void Refuse(std::string_view aRemoteIp);
  // A number that is unknown or another address's is ignored, as if the session were gone, so that the answer
  // tells nothing.
  void CloseSession(TSessionId aSessionId, std::string_view aRemoteIp);
  void CloseAll();

 private:
  const TProviderList& FProviders;
  TJobList& FJobList;
  TDownloadRegister& FDownloads;
  // A number that no session has, nor one being opened; kept in FOpening. FSafe must be held. A wide one is
  // beyond what a narrow one can be.
  TSessionId ReserveNumber(bool aIsWide);

  TFailedLookups FFailures;
  mutable std::mutex FSafe;  // guards the two below; never held while a back end or a job is waited for
  std::map<TSessionId, std::shared_ptr<TSession>> FSessions;
  std::set<TSessionId> FOpening;
};

}  // namespace dravik
