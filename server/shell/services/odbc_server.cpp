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

std::shared_ptr<TJob> JobOf(const TSession& aSession, std::int32_t aJobId) {
  std::shared_ptr<TJob> job = aSession.FindJob(aJobId);
  if (!job) throw Exception("Job {} not found.", aJobId);
  return job;
}

}  // namespace

TConnectAnswer TOdbcServer::Connect(const std::string& aUrl) {
  const int version = TextToIntDef(GetNamedValue(aUrl, "ver"), 0);
  if (version < kClientProtocolVersion) {
    throw ENotSupportedVersion("Your version ({}) is not supported. Minumum supported version is \"{}\"",
                               version, kClientProtocolVersion);
  }
  const auto session = FSessions.AddNewSession(aUrl, FRemoteIp);
  if (!session->HasProvider()) return {session->SessionId()};
  const IProvider& provider = session->Provider();
  return {session->SessionId(), provider.GetDBProductName(), provider.GetDBProductVersion(),
          provider.GetDBMajorVersion(), provider.GetDBMinorVersion()};
}

std::vector<TAliasEntry> TOdbcServer::GetAliasList(std::int32_t aSessionId) {
  Find(aSessionId);
  std::vector<TAliasEntry> entries;
  for (const json& alias : json::parse(FComponents.AliasList().ToJSON())) {
    entries.push_back({alias.at("Name"), alias.at("Description")});
  }
  return entries;
}

TFileAnswer TOdbcServer::GetTableList(std::int32_t aSessionId, const std::string& aTableName,
                                      const std::string& aTableType) {
  const auto session = Find(aSessionId);
  const TPostProcessor postProcessor(session->ClientType(), FComponents.ServerConfig());
  const std::string tables = session->Provider().GetTableList(aTableName, aTableType);
  return {session->HandOut(postProcessor.TablesList(tables)), session->IsLocalIp()};
}

TFileAnswer TOdbcServer::GetTableFields(std::int32_t aSessionId, const std::string& aTableName) {
  const auto session = Find(aSessionId);
  const TPostProcessor postProcessor(session->ClientType(), FComponents.ServerConfig());
  const std::string fields =
      session->Provider().GetTableFieldsAsJson(aTableName, session->GetProp("company"));
  return {session->HandOut(postProcessor.TablesFields(fields)), session->IsLocalIp()};
}

TExecuteAnswer TOdbcServer::Execute(std::int32_t aSessionId, const std::string& aSQL, std::int32_t aMaxRows) {
  const auto job = Find(aSessionId)->Execute(aSQL, aMaxRows);
  return {job->GetId(), job->IsRealTime()};
}

TPrepareAnswer TOdbcServer::Prepare(std::int32_t aSessionId, const std::string& aSQL) {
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

void TOdbcServer::Disconnect(std::int32_t aSessionId) {
  FSessions.CloseSession(aSessionId, FRemoteIp);
}

std::string TOdbcServer::GetJobFileName(std::int32_t aSessionId, std::int32_t aJobId) {
  return JobOf(*Find(aSessionId), aJobId)->GetFileName();
}

TJobStatusAnswer TOdbcServer::GetJobStatus(std::int32_t aSessionId, std::int32_t aJobId) {
  const auto session = Find(aSessionId);
  const auto job = JobOf(*session, aJobId);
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

void TOdbcServer::FinishJob(std::int32_t aSessionId, std::int32_t aJobId) {
  const auto session = Find(aSessionId);
  session->FinishJob(*JobOf(*session, aJobId));
}

void TOdbcServer::CancelJob(std::int32_t aSessionId, std::int32_t aJobId) {
  // Not waiting for the job's threads: a host in the middle of a slow read, or a slow disk, would hold the
  // client, and the job is stopped for good already.
  if (const auto job = Find(aSessionId)->FindJob(aJobId)) job->Cancel("User cancel.").RaiseFailure();
}

std::vector<TCompanyEntry> TOdbcServer::GetCompanyList(std::int32_t aSessionId) {
  std::vector<TCompanyEntry> entries;
  for (const json& company : json::parse(Find(aSessionId)->Provider().GetCompanyList())) {
    entries.push_back({company.at("Mnm"), company.at("Name")});
  }
  return entries;
}

}  // namespace dravik
