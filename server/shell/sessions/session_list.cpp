#include "server/shell/sessions/session_list.h"

#include <cstring>

#include "platform/cipher.h"
#include "platform/files.h"
#include "protocol/connection_text.h"
#include "server/foundation/sys_log.h"

namespace dravik {

std::int32_t TSessionList::ReserveNumber() {
  for (;;) {
    std::uint32_t bits = 0;
    const std::string random = RandomBytes(sizeof(bits));
    std::memcpy(&bits, random.data(), sizeof(bits));
    // Positive, since a client may take 0 or less for none.
    const auto number = static_cast<std::int32_t>(bits & 0x7FFFFFFF);
    if (number != 0 && !FSessions.contains(number) && FOpening.insert(number).second) return number;
  }
}

std::shared_ptr<TSession> TSessionList::AddNewSession(const std::string& aUrl, const std::string& aRemoteIp) {
  std::unique_lock lock(FSafe);
  const std::int32_t id = ReserveNumber();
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

std::shared_ptr<TSession> TSessionList::Find(std::int32_t aSessionId, std::string_view aRemoteIp) const {
  const std::lock_guard lock(FSafe);
  const auto found = FSessions.find(aSessionId);
  if (found == FSessions.end() || found->second->RemoteIp() != aRemoteIp) throw EInvalidSession();
  return found->second;
}

void TSessionList::CloseSession(std::int32_t aSessionId, std::string_view aRemoteIp) {
  std::unique_lock lock(FSafe);
  const auto found = FSessions.find(aSessionId);
  if (found == FSessions.end()) return;
  if (found->second->RemoteIp() != aRemoteIp) throw EInvalidSession();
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
