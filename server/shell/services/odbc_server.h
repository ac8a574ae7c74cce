#pragma once

#include "protocol/services/odbc_api.h"
#include "server/shell/components.h"
#include "server/shell/services/waiting_room.h"
#include "server/shell/sessions/session_list.h"

namespace dravik {

struct ENotSupportedVersion : Exception {
  using Exception::Exception;
};

// The client service, as the caller at one address sees it. It has no state of its own, so each request gets
// a new one.
class TOdbcServer final : public IOdbcApi {
 public:
  TOdbcServer(TServerComponents& aComponents, TSessionList& aSessions, TWaitingRoom& aWaitingRoom,
              std::string aRemoteIp)
      : FComponents(aComponents),
        FSessions(aSessions),
        FWaitingRoom(aWaitingRoom),
        FRemoteIp(std::move(aRemoteIp)) {}

  TConnectAnswer Connect(const std::string& aUrl) override;
  std::vector<TAliasEntry> GetAliasList(std::int32_t aSessionId) override;
  TFileAnswer GetTableList(std::int32_t aSessionId, const std::string& aTableName,
                           const std::string& aTableType) override;
  TFileAnswer GetTableFields(std::int32_t aSessionId, const std::string& aTableName) override;
  TExecuteAnswer Execute(std::int32_t aSessionId, const std::string& aSQL, std::int32_t aMaxRows) override;
  TPrepareAnswer Prepare(std::int32_t aSessionId, const std::string& aSQL) override;
  void Disconnect(std::int32_t aSessionId) override;
  std::string GetJobFileName(std::int32_t aSessionId, std::int32_t aJobId) override;
  TJobStatusAnswer GetJobStatus(std::int32_t aSessionId, std::int32_t aJobId) override;
  void FinishJob(std::int32_t aSessionId, std::int32_t aJobId) override;
  void CancelJob(std::int32_t aSessionId, std::int32_t aJobId) override;
  std::vector<TCompanyEntry> GetCompanyList(std::int32_t aSessionId) override;

 private:
  std::shared_ptr<TSession> Find(std::int32_t aSessionId) const {
    return FSessions.Find(aSessionId, FRemoteIp);
  }

  TServerComponents& FComponents;
  TSessionList& FSessions;
  TWaitingRoom& FWaitingRoom;
  const std::string FRemoteIp;
};

}  // namespace dravik
