#include "driver/odbc/link/server_rest.h"

#include <fcntl.h>

#include "platform/files.h"
#include "platform/program.h"
#include "platform/sqlite.h"
#include "protocol/files/file_pack.h"
#include "server/foundation/server_config.h"
#include "server/foundation/string_utils.h"

namespace dravik::driver {
namespace {

constexpr std::string_view kPacker = "synlz";

void RefuseAtProcessEnd() {
  if (TAtProcessEnd::HasHappened()) throw Exception("The process is ending; its sessions have been closed.");
}

// A file that has opened as what the server writes; a file that does not is left alone.
bool OpensAs(const std::filesystem::path& aPath, bool aHasRows) try {
  TSqliteDatabase database(aPath, TSqliteMode::smReadOnly);
  if (!aHasRows) {
    TSqliteStatement tables = database.Prepare("select count(*) from sqlite_master where type = 'table'");
    return tables.Step() && tables.Integer(0) > 0;
  }
  const TSqliteStatement rows = database.Prepare("select * from Data");
  const int count = rows.ColumnCount();
  return count >= 2 && rows.ColumnName(count - 2) == "_$Index$_" &&
         rows.ColumnName(count - 1) == "_$Index2$_";
} catch (const Exception&) {
  return false;
}

}  // namespace

TOwnedFile CreateClientFile(std::string_view aSuffix) {
  const std::filesystem::path folder = SystemTempFolder();
  try {
    return CreateUniqueFile(folder, "tmp", aSuffix);
  } catch (const EOSError&) {
    throw EFileCreateFailed(
        "Failed to create a temp file in \"{}\" path. Check that users have full access to it.",
        folder.string());
  }
}

TConnectAnswer TServerREST::Connect(const std::string& aAddress, const std::string& aConnectionText) {
  const TRestSettings settings{.FHost = std::string(ExtractWordAt(aAddress, 1, ":")),
                               .FPort = std::string(ExtractWordAt(aAddress, 2, ":"))};
  if (settings.FHost.empty() || settings.FPort.empty()) {
    throw Exception("The server address \"{}\" is not of the form host:port.", aAddress);
  }
  RefuseAtProcessEnd();
  FAtProcessEnd.reset();
  FAppServer.reset();
  FClient = std::make_unique<TRestClient>(settings);
  FAppServer = DefineOdbcApi(*FClient);
  TConnectAnswer answer = Api().Connect(
      fmt::format("{};ver={};client=odbc;pack={}", aConnectionText, kClientProtocolVersion, kPacker));
  FAtProcessEnd.emplace([this, id = answer.FSessionId] { FAppServer->Disconnect(id); });
  return answer;
}

void TServerREST::Disconnect(TSessionId aSessionId) {
  FAtProcessEnd.reset();
  if (FAppServer && !TAtProcessEnd::HasHappened()) FAppServer->Disconnect(aSessionId);
}

std::vector<TAliasEntry> TServerREST::GetAliasList(TSessionId aSessionId) {
  return Api().GetAliasList(aSessionId);
}

std::vector<TCompanyEntry> TServerREST::GetCompanyList(TSessionId aSessionId) {
  return Api().GetCompanyList(aSessionId);
}

std::filesystem::path TServerREST::GetTableList(TSessionId aSessionId, const std::string& aTableName,
                                                const std::string& aTableTypes) {
  const TFileAnswer answer = Api().GetTableList(aSessionId, aTableName, aTableTypes);
  return FileOnClient(answer.FFileName, answer.FIsLocal, TContent::fcCatalogue);
}

std::filesystem::path TServerREST::GetTableFields(TSessionId aSessionId, const std::string& aTableName) {
  const TFileAnswer answer = Api().GetTableFields(aSessionId, aTableName);
  return FileOnClient(answer.FFileName, answer.FIsLocal, TContent::fcCatalogue);
}

TExecuteAnswer TServerREST::Execute(TSessionId aSessionId, const std::string& aSQL, std::int32_t aMaxRows) {
  return Api().Execute(aSessionId, aSQL, aMaxRows);
}

void TServerREST::FinishJob(TSessionId aSessionId, std::int32_t aJobId) {
  Api().FinishJob(aSessionId, aJobId);
}

TPrepareResult TServerREST::Prepare(TSessionId aSessionId, const std::string& aSQL) {
  TPrepareAnswer answer = Api().Prepare(aSessionId, aSQL);
  return {FileOnClient(answer.FFileName, answer.FIsLocal, TContent::fcRows), std::move(answer.FFields)};
}

void TServerREST::CancelJob(TSessionId aSessionId, std::int32_t aJobId) {
  Api().CancelJob(aSessionId, aJobId);
}

TJobStatusAnswer TServerREST::GetJobStatus(TSessionId aSessionId, std::int32_t aJobId) {
  TJobStatusAnswer answer = Api().GetJobStatus(aSessionId, aJobId);
  if (!answer.FFileName.empty())
    answer.FIsLocal = MayOpenInPlace(answer.FFileName, answer.FIsLocal, TContent::fcRows);
  return answer;
}

std::filesystem::path TServerREST::GetFile(const std::string& aFileName, const std::stop_token& aStop) {
  RefuseAtProcessEnd();
  TOwnedFile download = CreateClientFile(".tmp");
  TFile target(download.Path(), O_WRONLY);
  FClient->GetFile(aFileName, target, aStop);
  target.Close();

  const auto packer = GetFilePack(kPacker);
  return packer->IsPacked(download.Path()) ? packer->Unpack(download.Path()) : download.Release();
}

IOdbcApi& TServerREST::Api() const {
  RefuseAtProcessEnd();
  return *FAppServer;
}

// Whoever takes a file in place also deletes it, and a server's word alone must not point us at one: even on
// loopback the server may be any program of another account, or the end of a tunnel, and it names every
// path. So a file is taken in place only when nobody but this account can have made it, in a folder that
// only this account can change and that a server holds as its result folder now, under the name that the
// server gives its files, and when it opens as what was asked for. Anything else is downloaded, which the
// server grants only for a file that it handed out: a server of another account is served so as well.
bool TServerREST::MayOpenInPlace(const std::string& aFileName, bool aIsLocal, TContent aContent) const {
  const std::filesystem::path path(aFileName);
  return aIsLocal && FClient->IsLoopback() && IsResultFileName(path.filename().string()) &&
         IsOwnFileInFolderInUse(path) && OpensAs(path, aContent == TContent::fcRows);
}

std::filesystem::path TServerREST::FileOnClient(const std::string& aFileName, bool aIsLocal,
                                                TContent aContent) {
  return MayOpenInPlace(aFileName, aIsLocal, aContent) ? std::filesystem::path(aFileName)
                                                       : GetFile(aFileName, {});
}

}  // namespace dravik::driver
