#include "server/shell/sessions/session_list.h"

#include "protocol/connection_text.h"
#include "server/foundation/sys_log.h"

namespace dravik {

std::shared_ptr<TSession> TSessionList::AddNewSession(const std::string& aUrl, const std::string& aRemoteIp) {
  const std::int32_t id = ++FSessionNo;
  const std::string alias = GetNamedValue(aUrl, "alias");
  auto session = std::make_shared<TSession>(
      id, aUrl, aRemoteIp, alias.empty() ? nullptr : FProviders.Get(alias), FJobList, FDownloads);
  GlobalSysLog().Init(session->GetProp("SysLog"));
  const std::lock_guard lock(FSafe);
  FSessions.emplace(id, session);
  return session;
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
