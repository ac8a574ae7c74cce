#include "tests/support/driver/scripted_server.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/sqlite.h"
#include "protocol/files/file_pack.h"
#include "protocol/http/rest_error.h"
#include "protocol/services/odbc_api.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace dravik::test {

std::string ResultFile(const std::string& aColumns, const std::string& aRows) {
  std::string sql = fmt::format(
      "create table Data ({}, _$Index$_ INTEGER NOT NULL, _$Index2$_ INTEGER NOT NULL);", aColumns);
  if (!aRows.empty()) {
    sql += fmt::format(
        "create temp table Given ({}); insert into Given values {};"
        "insert into Data select *, rowid, 0 from Given order by rowid desc;",
        aColumns, aRows);
  }
  return sql + "create index PK on Data (_$Index$_, _$Index2$_);";
}

class TScriptedServer::TService final : public IOdbcApi {
 public:
  TService() {
    // One request at a time, so the methods below need no lock of their own.
    FHttp.Post(fmt::format(R"(/root/{}\.(\w+))", kOdbcApiName), [this](const httplib::Request& request,
                                                                       httplib::Response& response) {
      std::unique_lock lock(FLock);
      try {
        KeepSilent(lock, request.matches[1].str());
        response.set_content(ServeRequest(*this, request.matches[1].str(), request.body), "application/json");
      } catch (const std::exception& error) {
        response.status = 500;
        response.set_content(ERestError(500, error.what()).Body(), "application/json");
      }
    });
    FHttp.Get("/root/GetFile", [this](const httplib::Request& request, httplib::Response& response) {
      const std::lock_guard lock(FLock);
      SendFile(request.get_param_value("FileName"), response);
    });
    FPort = FHttp.bind_to_any_port("127.0.0.1");
    FThread = std::jthread([this] { FHttp.listen_after_bind(); });
    WaitUntil([this] { return FHttp.is_running(); });
  }
  ~TService() override {
    Release();
    FHttp.stop();
  }

  void Release() {
    const std::lock_guard lock(FLock);
    FIsReleased = true;
    ++FReleases;
    FSilence.notify_all();
  }

  TConnectAnswer Connect(const std::string& aUrl) override {
    FCalls.push_back("Connect " + aUrl);
    if (aUrl.find("alias=WRONG") != std::string::npos) throw Exception("Alias \"WRONG\" not found.");
    return {kScriptedSession, "T24 Süd", "R19", 19, 0};
  }
  void Disconnect(TSessionId aSessionId) override {
    FCalls.push_back(fmt::format("Disconnect {}", aSessionId));
  }
  std::vector<TAliasEntry> GetAliasList(TSessionId) override {
    return {{"BANK", "Sample bank"}, {"TEST", "Test data"}};
  }
  std::vector<TCompanyEntry> GetCompanyList(TSessionId) override {
    return {{"BNK", "Head office"}, {"EU1", "Zürich"}};
  }

  TFileAnswer GetTableList(TSessionId, const std::string& aName, const std::string& aType) override {
    FCalls.push_back(fmt::format("GetTableList {}, {}", aName, aType));
    return {MakeFile(FScript, FScript.FDescriptionFile, false), FScript.FIsLocal};
  }
  TFileAnswer GetTableFields(TSessionId, const std::string& aName) override {
    FCalls.push_back("GetTableFields " + aName);
    return {MakeFile(FScript, FScript.FDescriptionFile, false), FScript.FIsLocal};
  }
  TPrepareAnswer Prepare(TSessionId, const std::string& aSQL) override {
    FCalls.push_back("Prepare " + aSQL);
    TPrepareAnswer answer{MakeFile(FScript, FScript.FDescriptionFile, false), FScript.FIsLocal};
    TSqliteDatabase file(answer.FFileName, TSqliteMode::smReadOnly);
    TSqliteStatement columns = file.Prepare(
        "select name, lower(type), cast(substr(type, 11) as integer) from pragma_table_info('Data') "
        "where name not like '_$Index%'");
    while (columns.Step()) {
      answer.FFields.push_back(
          {std::string(columns.Text(0)), std::string(columns.Text(1)), static_cast<int>(columns.Integer(2))});
    }
    return answer;
  }

  TExecuteAnswer Execute(TSessionId, const std::string& aSQL, std::int32_t aMaxRows) override {
    FCalls.push_back(fmt::format("Execute {}, {}", aSQL, aMaxRows));
    FJobs.push_back(FScript);
    return {static_cast<std::int32_t>(FJobs.size()), FScript.FFiles.size() > 1};
  }
  TJobStatusAnswer GetJobStatus(TSessionId, std::int32_t aJobId) override {
    ++FPolls;
    TServerScript& job = FJobs.at(aJobId - 1);
    if (job.FFiles.empty() && !job.FFailure.empty()) return {TJobStatusAnswer::kCanceled, job.FFailure};
    TJobStatusAnswer answer{.FIsLocal = job.FIsLocal, .FRowCount = 42};
    if (!job.FFiles.empty()) {
      answer.FFileName = MakeFile(job, job.FFiles.front(), !job.FIsLocal && job.FPacks);
      job.FFiles.pop_front();
    }
    const bool endsLater = !job.FFailure.empty() || (job.FEndsAfterLastFile && !answer.FFileName.empty());
    answer.FStatus = IsRunning(job) || endsLater ? TJobStatusAnswer::kRunning : TJobStatusAnswer::kFinished;
    return answer;
  }
  void FinishJob(TSessionId, std::int32_t aJobId) override {
    if (IsRunning(FJobs.at(aJobId - 1))) throw Exception("The job is running.");
    FCalls.push_back(fmt::format("FinishJob {}", aJobId));
  }
  void CancelJob(TSessionId, std::int32_t aJobId) override {
    FCalls.push_back(fmt::format("CancelJob {}", aJobId));
    FJobs.at(aJobId - 1) = {.FFailure = "User cancel."};
  }
  std::string GetJobFileName(TSessionId, std::int32_t) override { throw Exception("No client calls this."); }

 private:
  friend class TScriptedServer;

  static bool IsRunning(const TServerScript& aJob) { return aJob.FKeepsRunning || !aJob.FFiles.empty(); }

  void KeepSilent(std::unique_lock<std::mutex>& aLock, const std::string& aMethod) {
    if (aMethod != FScript.FSilentIn) return;
    ++FSilentCalls;
    // A wait ends as the script that it began under has it, whatever is played meanwhile.
    const bool fails = FScript.FSilenceFails;
    const int releases = FReleases;
    FSilence.wait(aLock, [&] { return FIsReleased || FReleases != releases; });
    if (fails) throw Exception("The host did not answer.");
  }

  std::string MakeFile(const TServerScript& aScript, const std::string& aSql, bool aPacked) const {
    // A file in place is named as the server names its files. The quote and the blank of the others must
    // survive the driver's SQL.
    std::filesystem::path file =
        CreateUniqueFile(FFolder.Path(), aScript.FIsLocal ? "temp" : "it's a ", ".tmp").Release();
    TSqliteDatabase(file, TSqliteMode::smReadWrite).Execute("pragma synchronous = off;" + aSql);
    if (aPacked) file = GetFilePack("synlz")->Pack(file);
    if (aScript.FOnFile) aScript.FOnFile(file);
    if (!aScript.FNamesInstead.empty()) {
      DeleteFile(file);
      return aScript.FNamesInstead;
    }
    return file;
  }

  void SendFile(const std::string& aName, httplib::Response& aResponse) {
    FCalls.emplace_back("GetFile");
    // It deletes only what it made.
    if (FScript.FRefusesDownloads) {
      if (std::filesystem::path(aName).parent_path() == FFolder.Path()) DeleteFile(aName);
      aResponse.status = 404;
      aResponse.set_content("no such file", "text/plain");
      return;
    }
    const std::string content = ReadFile(aName);
    DeleteFile(aName);
    const bool cuts = FScript.FCutsDownloads;
    aResponse.set_content_provider(
        content.size(), "application/octet-stream", [=](std::size_t, std::size_t, httplib::DataSink& sink) {
          return sink.write(content.data(), cuts ? content.size() / 2 : content.size()) && !cuts;
        });
  }

  TTempFolder FFolder;
  const TFolderUse FInUse{FFolder.Path()};  // as a server holds its result folder
  std::mutex FLock;                         // guards the seven below
  TServerScript FScript;
  std::vector<TServerScript> FJobs;
  std::vector<std::string> FCalls;
  int FPolls = 0;
  std::condition_variable FSilence;
  int FSilentCalls = 0;
  bool FIsReleased = false;
  int FReleases = 0;
  httplib::Server FHttp;
  int FPort = 0;
  std::jthread FThread;
};

TScriptedServer::TScriptedServer() : FService(std::make_unique<TService>()) {}

TScriptedServer::~TScriptedServer() = default;

std::string TScriptedServer::Address() const {
  return fmt::format("127.0.0.1:{}", FService->FPort);
}

void TScriptedServer::Play(TServerScript aScript) {
  const std::lock_guard lock(FService->FLock);
  FService->FScript = std::move(aScript);
  FService->FIsReleased = false;
}

std::vector<std::string> TScriptedServer::TakeCalls() {
  const std::lock_guard lock(FService->FLock);
  return std::exchange(FService->FCalls, {});
}

std::vector<std::string> TScriptedServer::Calls() const {
  const std::lock_guard lock(FService->FLock);
  return FService->FCalls;
}

int TScriptedServer::Polls() const {
  const std::lock_guard lock(FService->FLock);
  return FService->FPolls;
}

int TScriptedServer::SilentCalls() const {
  const std::lock_guard lock(FService->FLock);
  return FService->FSilentCalls;
}

void TScriptedServer::Release() {
  FService->Release();
}

std::vector<std::string> TScriptedServer::FilesLeft() const {
  return FileNames(FService->FFolder.Path());
}

}  // namespace dravik::test
