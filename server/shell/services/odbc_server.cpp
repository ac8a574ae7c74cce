#include "server/shell/services/odbc_server.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "protocol/connection_text.h"
#include "server/engine/catalogue/post_processor.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

using nlohmann::json;

static_assert(TJobStatusAnswer::kRunning == jsRunning && TJobStatusAnswer::kFinished == jsFinished &&
              TJobStatusAnswer::kCanceled == jsCanceled && TJobStatusAnswer::kClosed == jsClosed);

}  // namespace

template <typename TId>
std::shared_ptr<TJob> TOdbcServerOf<TId>::FindJob(TId aSessionId, std::int32_t aJobId) const {
  std::shared_ptr<TJob> job = Find(aSessionId)->FindJob(aJobId);
  if (!job) FSessions.Refuse(FRemoteIp);
  return job;
}

template <typename TId>
TConnectAnswerOf<TId> TOdbcServerOf<TId>::Connect(const std::string& aUrl) {
  const int version = TextToIntDef(GetNamedValue(aUrl, "ver"), 0);
  if (version < kClientProtocolVersion) {
    throw ENotSupportedVersion("Your version ({}) is not supported. Minumum supported version is \"{}\"",
                               version, kClientProtocolVersion);
  }
  const auto session = FSessions.AddNewSession(aUrl, FRemoteIp, std::is_same_v<TId, TSessionId>);
  const auto id = static_cast<TId>(session->SessionId());
  if (!session->HasProvider()) return {id};
  const IProvider& provider = session->Provider();
  return {id, provider.GetDBProductName(), provider.GetDBProductVersion(), provider.GetDBMajorVersion(),
          provider.GetDBMinorVersion()};
}

template <typename TId>
std::vector<TAliasEntry> TOdbcServerOf<TId>::GetAliasList(TId aSessionId) {
  Find(aSessionId);
  std::vector<TAliasEntry> entries;
  for (const json& alias : json::parse(FComponents.AliasList().ToJSON())) {
    entries.push_back({alias.at("Name"), alias.at("Description")});
  }
  return entries;
}

template <typename TId>
TFileAnswer TOdbcServerOf<TId>::GetTableList(TId aSessionId, const std::string& aTableName,
                                             const std::string& aTableType) {
  const auto session = Find(aSessionId);
  const TPostProcessor postProcessor(session->ClientType(), FComponents.ServerConfig());
  const std::string tables = session->Provider().GetTableList(aTableName, aTableType);
  return {session->HandOut(postProcessor.TablesList(tables)), session->IsLocalIp()};
}

template <typename TId>
TFileAnswer TOdbcServerOf<TId>::GetTableFields(TId aSessionId, const std::string& aTableName) {
  const auto session = Find(aSessionId);
  const TPostProcessor postProcessor(session->ClientType(), FComponents.ServerConfig());
  const std::string fields =
      session->Provider().GetTableFieldsAsJson(aTableName, session->GetProp("company"));
  return {session->HandOut(postProcessor.TablesFields(fields)), session->IsLocalIp()};
}

template <typename TId>
TExecuteAnswer TOdbcServerOf<TId>::Execute(TId aSessionId, const std::string& aSQL, std::int32_t aMaxRows) {
  const auto job = Find(aSessionId)->Execute(aSQL, aMaxRows);
  return {job->GetId(), job->IsRealTime()};
}

template <typename TId>
TPrepareAnswer TOdbcServerOf<TId>::Prepare(TId aSessionId, const std::string& aSQL) {
  const auto session = Find(aSessionId);
  const json description = json::parse(session->Prepare(aSQL));
  TOwnedFile file(description.at("FileName").get<std::string>());
  TPrepareAnswer answer{file ? session->HandOut(std::move(file)) : "", description.at("IsLocal"),
                        description.at("TableName")};
  for (const json& field : description.at("Fields")) {
    answer.FFields.push_back({field.at("Name"), field.at("Type"), field.at("Size")});
  }
  return answer;
}

template <typename TId>
void TOdbcServerOf<TId>::Disconnect(TId aSessionId) {
  FSessions.CloseSession(aSessionId, FRemoteIp);
}

template <typename TId>
std::string TOdbcServerOf<TId>::GetJobFileName(TId aSessionId, std::int32_t aJobId) {
  return FindJob(aSessionId, aJobId)->GetFileName();
}

template <typename TId>
TJobStatusAnswer TOdbcServerOf<TId>::GetJobStatus(TId aSessionId, std::int32_t aJobId) {
  const auto session = Find(aSessionId);
  const auto job = FindJob(aSessionId, aJobId);
  if (session->IsFirstPoll(aJobId)) FWaitingRoom.WaitFor(*job);

  // The status is read before the file is taken: an answer that says "finished" must not miss the last file.
  TJobStatusAnswer answer{.FStatus = job->GetStatus(), .FReason = job->GetReason()};
  if (auto file = job->GetNextDataFile())
    answer.FFileName = session->HandOut(TOwnedFile(std::move(*file)), aJobId);
  answer.FIsLocal = session->IsLocalIp();
  // A job that stopped before it had learnt its columns has saved no row.
  answer.FRowCount = std::max(job->GetResultRowCount(), 0);
  answer.FTableName = job->KnownTableName();
  return answer;
}

template <typename TId>
void TOdbcServerOf<TId>::FinishJob(TId aSessionId, std::int32_t aJobId) {
  Find(aSessionId)->FinishJob(*FindJob(aSessionId, aJobId));
}

template <typename TId>
void TOdbcServerOf<TId>::CancelJob(TId aSessionId, std::int32_t aJobId) {
  // Not waiting for the job's threads: a host in the middle of a slow read, or a slow disk, would hold the
  // client, and the job is stopped for good already.
  FindJob(aSessionId, aJobId)->Cancel("User cancel.").RaiseFailure();
}

template <typename TId>
std::vector<TCompanyEntry> TOdbcServerOf<TId>::GetCompanyList(TId aSessionId) {
  std::vector<TCompanyEntry> entries;
  for (const json& company : json::parse(Find(aSessionId)->Provider().GetCompanyList())) {
    entries.push_back({company.at("Mnm"), company.at("Name")});
  }
  return entries;
}

template class TOdbcServerOf<TSessionId>;
template class TOdbcServerOf<TNarrowSessionId>;

}  // namespace dravik
