#include "server/shell/sessions/session_list.h"

#include <cstdint>
#include <cstring>

#include "platform/cipher.h"
#include "platform/files.h"
#include "protocol/connection_text.h"
#include "server/foundation/sys_log.h"

namespace dravik {

TSessionId TSessionList::ReserveNumber(bool aIsWide) {
  for (;;) {
    std::uint64_t bits = 0;
    const std::string random = RandomBytes(sizeof(bits));
    std::memcpy(&bits, random.data(), sizeof(bits));
    // Positive, since a client may take 0 or less for none.
    const auto number = static_cast<TSessionId>(bits & (aIsWide ? INT64_MAX : INT32_MAX));
    const bool fits = aIsWide ? number > INT32_MAX : number != 0;
    if (fits && !FSessions.contains(number) && FOpening.insert(number).second) return number;
  }
}

std::shared_ptr<TSession> TSessionList::AddNewSession(const std::string& aUrl, const std::string& aRemoteIp,
                                                      bool aIsWide) {
  std::unique_lock lock(FSafe);
  const TSessionId id = ReserveNumber(aIsWide);
  lock.unlock();
  try {
    const std::string alias = GetNamedValue(aUrl, "alias");
    auto session = std::make_shared<TSession>(
        id, aUrl, aRemoteIp, alias.empty() ? nullptr : FProviders.Get(alias), FJobList, FDownloads);
    GlobalSysLog().Init(session->GetProp("SysLog"));
    lock.lock();
    FOpening.erase(id);
    FSessions.emplace(id, session);
    return session;
  } catch (...) {
    if (!lock.owns_lock()) lock.lock();
    FOpening.erase(id);
    throw;
  }
}

std::shared_ptr<TSession> TSessionList::Find(TSessionId aSessionId, std::string_view aRemoteIp) {
  {
    const std::lock_guard lock(FSafe);
    const auto found = FSessions.find(aSessionId);
    if (found != FSessions.end() && found->second->RemoteIp() == aRemoteIp) return found->second;
  }
  Refuse(aRemoteIp);
}

void TSessionList::Refuse(std::string_view aRemoteIp) {
  FFailures.Count(aRemoteIp);
  throw EInvalidSession();
}

void TSessionList::CloseSession(TSessionId aSessionId, std::string_view aRemoteIp) {
  std::unique_lock lock(FSafe);
  const auto found = FSessions.find(aSessionId);
  if (found == FSessions.end() || found->second->RemoteIp() != aRemoteIp) {
    lock.unlock();
    FFailures.Count(aRemoteIp);
    return;
  }
  const auto closing = FSessions.extract(found);
  lock.unlock();
  closing.mapped()->Close();
}

void TSessionList::CloseAll() {
  std::unique_lock lock(FSafe);
  const auto closing = std::exchange(FSessions, {});
  lock.unlock();
  for (const auto& [id, session] : closing) session->Close();
}

}  // namespace dravik
