#pragma once

#include "protocol/services/odbc_api.h"
#include "server/shell/components.h"
#include "server/shell/services/waiting_room.h"
#include "server/shell/sessions/session_list.h"

namespace dravik {

struct ENotSupportedVersion : Exception {
  using Exception::Exception;
};

// The client service, as the caller at one address sees it, in the form of TId: a session that it opens gets
// a number of that width. It has no state of its own, so each request gets a new one. A job that is not the
// session's is answered as an unknown session is, so that nobody learns from the answer that a number fits.
template <typename TId>
class TOdbcServerOf final : public IOdbcApiOf<TId> {
 public:
  TOdbcServerOf(TServerComponents& aComponents, TSessionList& aSessions, TWaitingRoom& aWaitingRoom,
                std::string aRemoteIp)
      : FComponents(aComponents),
        FSessions(aSessions),
        FWaitingRoom(aWaitingRoom),
        FRemoteIp(std::move(aRemoteIp)) {}

  TConnectAnswerOf<TId> Connect(const std::string& aUrl) override;
  std::vector<TAliasEntry> GetAliasList(TId aSessionId) override;
  TFileAnswer GetTableList(TId aSessionId, const std::string& aTableName,
                           const std::string& aTableType) override;
  TFileAnswer GetTableFields(TId aSessionId, const std::string& aTableName) override;
  TExecuteAnswer Execute(TId aSessionId, const std::string& aSQL, std::int32_t aMaxRows) override;
  TPrepareAnswer Prepare(TId aSessionId, const std::string& aSQL) override;
  void Disconnect(TId aSessionId) override;
  std::string GetJobFileName(TId aSessionId, std::int32_t aJobId) override;
  TJobStatusAnswer GetJobStatus(TId aSessionId, std::int32_t aJobId) override;
  void FinishJob(TId aSessionId, std::int32_t aJobId) override;
  void CancelJob(TId aSessionId, std::int32_t aJobId) override;
  std::vector<TCompanyEntry> GetCompanyList(TId aSessionId) override;

 private:
  std::shared_ptr<TSession> Find(TId aSessionId) const { return FSessions.Find(aSessionId, FRemoteIp); }
  std::shared_ptr<TJob> FindJob(TId aSessionId, std::int32_t aJobId) const;

  TServerComponents& FComponents;
  TSessionList& FSessions;
  TWaitingRoom& FWaitingRoom;
  const std::string FRemoteIp;
};

using TOdbcServer = TOdbcServerOf<TSessionId>;
using TNarrowOdbcServer = TOdbcServerOf<TNarrowSessionId>;

}  // namespace dravik
