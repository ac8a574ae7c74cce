#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "server/providers/provider_list.h"
#include "server/shell/sessions/session.h"

namespace dravik {

// The client sessions of a server, which have no time-out. A session answers only the address that opened it;
// any other gets EInvalidSession, as for an unknown number. Clients behind one address are kept apart only by
// their numbers, so a number is drawn at random and tells nothing of another. Safe to call from any thread.
class TSessionList {
 public:
  TSessionList(const TProviderList& aProviders, TJobList& aJobList, TDownloadRegister& aDownloads)
      : FProviders(aProviders), FJobList(aJobList), FDownloads(aDownloads) {}

  // Connects to the data source that the connection text names, if any.
  std::shared_ptr<TSession> AddNewSession(const std::string& aUrl, const std::string& aRemoteIp);
  std::shared_ptr<TSession> Find(std::int32_t aSessionId, std::string_view aRemoteIp) const;
  // An unknown number is ignored.
  void CloseSession(std::int32_t aSessionId, std::string_view aRemoteIp);
  void CloseAll();

 private:
  const TProviderList& FProviders;
  TJobList& FJobList;
  TDownloadRegister& FDownloads;
  // A number that no session has, nor one being opened; kept in FOpening. FSafe must be held.
  std::int32_t ReserveNumber();

  mutable std::mutex FSafe;  // guards the two below; never held while a back end or a job is waited for
  std::map<std::int32_t, std::shared_ptr<TSession>> FSessions;
  std::set<std::int32_t> FOpening;
};

}  // namespace dravik
