#include <fcntl.h>
#include <gmock/gmock.h>
#include <lz4.h>
#include <sys/wait.h>

#include <csignal>

#include <future>
#include <latch>
#include <nlohmann/json.hpp>

#include "platform/ascii.h"
#include "platform/socket.h"
#include "protocol/files/file_pack.h"
#include "protocol/services/admin_service.h"
#include "tests/support/error_of.h"
#include "tests/support/server/api_session.h"
#include "tests/support/server/running_server.h"
#include "tests/support/sqlite_rows.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using namespace testing;

constexpr std::string_view kQuery = "select _ID, SHORT_NAME from FBNK_CUSTOMER";
constexpr std::string_view kInvalidSession = "ERestError: Invalid session id. Please reconnect.";
constexpr std::string_view kRefusedFile = "Cannot get result file from server: {\"errorCode\":404";

std::vector<std::string> RowsIn(const fs::path& aFile) {
  return QueryLines(aFile, R"(select _ID, SHORT_NAME from Data order by "_$Index$_", "_$Index2$_")");
}

class ClientService : public Test {
 protected:
  std::vector<std::string> CustomerRows() {
    const samples::TTable& table = FServer.Bank().Table("FBNK.CUSTOMER");
    std::vector<std::string> rows;
    for (const auto& record : table.FRecords)
      rows.push_back(record.FId + "|" + table.Text(record, "SHORT.NAME"));
    return rows;
  }

  TApiSession Local(const std::string& aItems = "") { return TApiSession(FServer.ClientSettings(), aItems); }
  TApiSession Remote(const std::string& aItems = "") {
    return TApiSession(FServer.ClientSettings(kRemoteAddress), aItems);
  }

  bool BreakDownloadOff(const std::string& aName) {
    return WaitUntil([&] {
      TSocket socket = TSocket::Connect("127.0.0.1", FServer.Port(), 30s, {}, std::string(kRemoteAddress));
      socket.Write(fmt::format("GET /root/GetFile?FileName={} HTTP/1.1\r\n\r\n", aName), 30s);
      std::string start(12, '\0');
      socket.Read(start.data(), start.size());
      return start == "HTTP/1.1 200";
    });
  }

  TActivityRecords Activity() {
    TRestClient client(FServer.AdminSettings());
    return DefineAdminService(client)->RetrieveActivity();
  }

  // From the remote address.
  std::string Curl(const std::string& aName, std::vector<std::string> aOptions) {
    aOptions.insert(aOptions.begin(),
                    {"curl", "-sS", "--noproxy", "*", "--interface", std::string(kRemoteAddress),
                     fmt::format("http://127.0.0.1:{}/root/{}", FServer.Port(), aName)});
    return RunCommand({aOptions}).FOutput;
  }

  bool NoFileIsLeft() {
    return WaitUntil([this] { return FileNames(FServer.TempDir()).empty(); });
  }

  TRunningServer FServer{"", {.FCustomers = 64}};
};

TEST_F(ClientService, CurlAloneRunsAQueryAndCannotPassForLocal) {
  const auto call = [this](const std::string& method, const std::string& body) {
    return Curl("OdbcApi." + method, {"-d", body, "-H", "RemoteIP: 127.0.0.1", "-H", "REMOTE_ADDR: 127.0.0.1",
                                      "-H", "X-Forwarded-For: 127.0.0.1"});
  };
  const std::string connected =
      call("Connect", R"([" IPaddress=127.0.0.1;alias=bank;client=odbc;ver=3;ipaddress=localhost"])");
  EXPECT_THAT(
      connected,
      MatchesRegex(R"(\{"result":\{"Result":\{"SessionId":[1-9][0-9]*,"ProductName":".+","ProductVer":"R.+",)"
                   R"("MajorVer":[1-9][0-9],"MinorVer":[0-9]+\}\}\})"));
  const int session = json::parse(connected)["result"]["Result"]["SessionId"];
  const std::string job = json{session, 1}.dump();
  EXPECT_EQ(call("Execute", json{session, kQuery, 0}.dump()),
            R"({"result":{"Result":{"JobId":1,"IsRealtime":false}}})");

  std::string file;
  json status;
  ASSERT_TRUE(WaitUntil([&] {
    status = json::parse(call("GetJobStatus", job))["result"]["Result"];
    file += status["FileName"];
    return status["Status"] != 1;
  }));
  EXPECT_EQ(call("GetJobStatus", job),
            R"({"result":{"Result":{"Status":2,"Reason":"","FileName":"","IsLocal":false,"RowCount":64,)"
            R"("TableName":"FBNK_CUSTOMER"}}})");
  EXPECT_EQ(Activity().at(0).FClientIP, kRemoteAddress);

  const std::string copy = FServer / "copy";
  EXPECT_THAT(
      Curl("GetFile", {"-G", "--data-urlencode", "FileName=" + file, "-r", "0-9", "-D", "-", "-o", copy}),
      AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("Content-Type: application/octet-stream")));
  EXPECT_EQ(RowsIn(copy), CustomerRows());
  EXPECT_TRUE(NoFileIsLeft());
  EXPECT_EQ(call("FinishJob", job), R"({"result":{}})");
}

TEST_F(ClientService, ALocalClientOpensItsResultInPlace) {
  TApiSession session = Local("pack=synlz");
  const int job = session.Execute(kQuery, 5);
  const TJobStatusAnswer status = session.Await(job);
  EXPECT_TRUE(status.FIsLocal);
  EXPECT_THAT(RowsIn(status.FFileName), ElementsAreArray(CustomerRows().data(), 5));
  EXPECT_EQ(fs::status(status.FFileName).permissions(), fs::perms(0600));
  EXPECT_EQ(session.Api().GetJobFileName(session.Id(), job), status.FFileName);
}

TEST_F(ClientService, ARemoteClientDownloadsEitherPackedFormOnce) {
  TApiSession odbc = Remote("pack=synlz;SysLog=trace");
  const std::string name = odbc.Await(odbc.Execute(kQuery)).FFileName;
  EXPECT_THAT(name, EndsWith(".synlz"));
  EXPECT_EQ(RowsIn(GetFilePack("synlz")->Unpack(odbc.Download(name))), CustomerRows());
  EXPECT_THAT(ErrorOf([&] { odbc.Download(name); }), HasSubstr(kRefusedFile));
  EXPECT_TRUE(WaitUntil([&] {
    const fs::path trace = FServer.LogDir() / "trace";
    return exists(trace) && Value(ReadFile(trace), ContainsRegex("/File uploaded/.*File on server deleted/"));
  }));

  TApiSession jdbc = Remote("client=jdbc;pack=lz4");
  const std::string packed = ReadFile(jdbc.Download(jdbc.Await(jdbc.Execute(kQuery)).FFileName));
  ASSERT_THAT(packed, StartsWith("LZ4"));
  std::string plain(1 << 20, '\0');
  plain.resize(LZ4_decompress_safe(&packed.at(11), plain.data(), packed.size() - 11, plain.size()));
  EXPECT_EQ(RowsIn(FServer.Write("plain", plain)), CustomerRows());
  EXPECT_TRUE(NoFileIsLeft());
}

TEST_F(ClientService, ADownloadThatBreaksOffCanBeRepeated) {
  TApiSession session = Remote();
  const std::string name = session.Await(session.Execute(kQuery)).FFileName;
  EXPECT_THAT(Curl("GetFile?FileName=" + name, {"--head"}), StartsWith("HTTP/1.1 200"));
  ASSERT_TRUE(BreakDownloadOff(name));

  fs::path copy;
  ASSERT_TRUE(WaitUntil([&] { return ErrorOf([&] { copy = session.Download(name); }) == "no error"; }));
  EXPECT_EQ(RowsIn(copy), CustomerRows());
}

TEST_F(ClientService, ALongSessionDoesNotCollectTheFilesThatItGaveUp) {
  TApiSession session = Remote();
  IOdbcApi& api = session.Api();
  const int kept = session.Execute(kQuery);
  const std::string result = session.Await(kept).FFileName;
  api.FinishJob(session.Id(), kept);
  const std::string unasked = api.GetTableList(session.Id(), "", "").FFileName;

  const int cancelled = session.Execute(kQuery);
  const std::string unwanted = session.Await(cancelled).FFileName;
  api.CancelJob(session.Id(), cancelled);
  api.FinishJob(session.Id(), cancelled);
  EXPECT_FALSE(fs::exists(unwanted));

  const std::string cut = api.GetTableList(session.Id(), "", "").FFileName;
  ASSERT_TRUE(BreakDownloadOff(cut));
  EXPECT_TRUE(WaitUntil([&] {
    session.Download(api.GetTableFields(session.Id(), "F_SECTOR").FFileName);
    return !fs::exists(cut);
  }));

  EXPECT_EQ(RowsIn(session.Download(result)), CustomerRows());
  session.Download(unasked);
  EXPECT_TRUE(NoFileIsLeft());
}

TEST_F(ClientService, DescribesTheCatalogueInBothFormsAndAStatement) {
  for (const auto& [client, columns] : {std::pair{"client=odbc", "5"}, {"client=jdbc", "10"}}) {
    TApiSession session = Remote(client);
    const TFileAnswer list = session.Api().GetTableList(session.Id(), "", "");
    EXPECT_FALSE(list.FIsLocal);
    const fs::path tables = session.Download(list.FFileName);
    EXPECT_THAT(QueryLines(tables, "select TABLE_NAME, REMARKS from Data"),
                IsSupersetOf({"F_CUSTOMER|Customers of the bank", "FEU1_ACCOUNT|Customer accounts"}));
    EXPECT_THAT(QueryLines(tables, "select count(*) from pragma_table_info('Data')"), ElementsAre(columns));
    const fs::path fields =
        session.Download(session.Api().GetTableFields(session.Id(), "F_SECTOR").FFileName);
    EXPECT_THAT(QueryLines(fields, "select name from pragma_table_info('F_SECTOR')"),
                UnorderedElementsAre("_ID", "DESCRIPTION", "SHORT_NAME"));
  }

  TApiSession session = Remote();
  const TPrepareAnswer prepared = session.Api().Prepare(session.Id(), std::string(kQuery));
  EXPECT_THAT(prepared.FFields, ElementsAre(_, FieldsAre("SHORT_NAME", "character(35)", 35)));
  EXPECT_THAT(RowsIn(session.Download(prepared.FFileName)), IsEmpty());
  EXPECT_THAT(ErrorOf([&] { session.Api().Prepare(session.Id(), "select NOPE from F_SECTOR"); }),
              HasSubstr("NOPE"));
  EXPECT_THAT(Activity(), IsEmpty());
  EXPECT_THAT(session.Api().GetCompanyList(session.Id()),
              ElementsAre(FieldsAre("BNK", _), FieldsAre("EU1", _)));
  EXPECT_TRUE(NoFileIsLeft());

  TApiSession unknown = Local("client=cobol");
  EXPECT_EQ(ErrorOf([&] { unknown.Api().GetTableList(unknown.Id(), "", ""); }),
            "ERestError: Failed to find \"cobol\" PostProcessor Service");
}

TEST_F(ClientService, ConnectsOnlyCurrentClientsToKnownSources) {
  EXPECT_EQ(ErrorOf([&] { Local("ver=2"); }),
            "ERestError: Your version (2) is not supported. Minumum supported version is \"3\"");
  EXPECT_THAT(ErrorOf([&] { Local("ver=x"); }), HasSubstr("Your version (0)"));
  EXPECT_EQ(ErrorOf([&] { Local("alias=NOPE"); }), "ERestError: Alias \"NOPE\" not found.");

  TApiSession bare = Local("alias=");
  EXPECT_THAT(bare.Connected(), FieldsAre(Gt(0), "", "", 0, 0));
  EXPECT_THAT(bare.Api().GetAliasList(bare.Id()), ElementsAre(FieldsAre("BANK", "The sample bank")));
  EXPECT_THAT(ErrorOf([&] { bare.Api().GetCompanyList(bare.Id()); }), HasSubstr("has no data source"));
  EXPECT_THAT(ErrorOf([&] { bare.Execute(kQuery); }), HasSubstr("has no data source"));
  EXPECT_EQ(ErrorOf([&] { bare.Api().GetAliasList(bare.Id() ^ 1); }), kInvalidSession);
}

// A driver of this version gets a number of 63 random bits; one of an earlier version still finds the
// contract that it knows and gets a number that it can hold.
TEST_F(ClientService, EarlierClientsKeepTheirNarrowFormBesideTheWideOne) {
  for (int count = 0; count < 20; ++count) EXPECT_GT(Remote().Id(), INT32_MAX);

  EXPECT_EQ(
      Curl("OdbcApi._contract_", {"-d", "[]"}),
      R"({"result":{"Result":"OdbcApi {A9B67199-25E7-4CCF-A367-77855335CD75}; )"
      R"(Connect(aUrl:text):{SessionId:int32,ProductName:text,ProductVer:text,MajorVer:int32,MinorVer:int32}; )"
      R"(GetAliasList(aSessionId:int32):[{Name:text,Description:text}]; )"
      R"(GetTableList(aSessionId:int32,aTableName:text,aTableType:text):{FileName:text,IsLocal:boolean}; )"
      R"(GetTableFields(aSessionId:int32,aTableName:text):{FileName:text,IsLocal:boolean}; )"
      R"(Execute(aSessionId:int32,aSQL:text,aMaxRows:int32):{JobId:int32,IsRealtime:boolean}; )"
      R"(Prepare(aSessionId:int32,aSQL:text):{FileName:text,IsLocal:boolean,TableName:text,)"
      R"(Fields:[{Name:text,Type:text,Size:int32}]}; Disconnect(aSessionId:int32):none; )"
      R"(GetJobFileName(aSessionId:int32,aJobId:int32):text; )"
      R"(GetJobStatus(aSessionId:int32,aJobId:int32):{Status:int32,Reason:text,FileName:text,)"
      R"(IsLocal:boolean,RowCount:int32,TableName:text}; FinishJob(aSessionId:int32,aJobId:int32):none; )"
      R"(CancelJob(aSessionId:int32,aJobId:int32):none; GetCompanyList(aSessionId:int32):[{Mnm:text,Name:text}]"}})");

  TRestClient client(FServer.ClientSettings(kRemoteAddress));
  const auto api = DefineNarrowOdbcApi(client);
  const TNarrowSessionId id = api->Connect("alias=BANK;company=BNK;client=odbc;ver=3").FSessionId;
  EXPECT_GT(id, 0);
  const int job = api->Execute(id, std::string(kQuery), 0).FJobId;
  TJobStatusAnswer status;
  ASSERT_TRUE(WaitUntil([&] {
    status = api->GetJobStatus(id, job);
    return status.FStatus == TJobStatusAnswer::kFinished;
  }));
  EXPECT_EQ(status.FRowCount, 64);
  const TTempFolder copies;
  TFile copy(CreateUniqueFile(copies.Path(), "copy", ".tmp").Release(), O_WRONLY);
  client.GetFile(status.FFileName, copy);
  EXPECT_EQ(RowsIn(copy.Path()), CustomerRows());
  api->FinishJob(id, job);
  api->Disconnect(id);
  EXPECT_EQ(ErrorOf([&] { api->GetAliasList(id); }), kInvalidSession);
}

// Whoever tries numbers makes a count in the log, not a line for each try.
TEST_F(ClientService, FailedTriesMakeACountInTheLogNotALineEach) {
  TApiSession owner = Remote();
  TRestClient client(FServer.ClientSettings(kRemoteAddress));
  const auto narrow = DefineNarrowOdbcApi(client);
  constexpr int kTries = 300;
  for (int count = 1; count <= kTries / 3; ++count) {
    EXPECT_EQ(ErrorOf([&] { owner.Api().GetJobStatus(owner.Id() + count, 1); }), kInvalidSession);
    EXPECT_EQ(ErrorOf([&] { narrow->GetAliasList(count); }), kInvalidSession);
    owner.Api().Disconnect(owner.Id() - count);
  }
  EXPECT_THAT(owner.Api().GetAliasList(owner.Id()), SizeIs(1));
  FServer.Stop();
  const std::string log = ReadFile(FServer.LogDir() / "qxconsole.log");
  EXPECT_THAT(log, Not(HasSubstr("Invalid session id")));
  EXPECT_THAT(log, HasSubstr(fmt::format("A request from {} named a session that is unknown or not of that "
                                         "address.\n",
                                         kRemoteAddress)));
  EXPECT_THAT(log,
              ContainsRegex(fmt::format("{} more requests from {} named a session that is unknown or not of "
                                        "that address, in [0-9]+ s.\n",
                                        kTries - 1, kRemoteAddress)));
}

// A host that accepts connections and never answers: each call that waits on it ends at the bound that its
// error names, and meanwhile the workers that they do not hold serve another client's query.
TEST_F(ClientService, ASlowBackEndHoldsUpNobodyElse) {
  const int port = FreePort();
  std::optional<TListener> silentHost(port);
  TRestClient client(FServer.AdminSettings());
  DefineAdminService(client)->DataSourceUpdate(
      {.FName = "SLOW", .FDSType = "TAFC", .FHost = fmt::format("127.0.0.1:{}", port)});
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::future<std::string>> slow;
  for (int call = 0; call < 16; ++call)
    slow.push_back(std::async(std::launch::async, [&] { return ErrorOf([&] { Local("alias=SLOW"); }); }));
  const std::optional<TSocket> connection = silentHost->Accept({});

  TApiSession session = Local();
  EXPECT_EQ(session.Await(session.Execute(kQuery)).FRowCount, 64);
  EXPECT_EQ(slow.front().wait_for(0s), std::future_status::timeout);
  for (auto& call : slow) {
    EXPECT_EQ(call.get(),
              fmt::format("ERestError: coreclient.jar on 127.0.0.1:{} did not answer within 5 s.", port));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// Nobody can cancel the other calls of either service: a frozen component holds each of them no longer than
// the bound that its error names.
TEST_F(ClientService, ASilentHostHoldsUpNoOtherCallLongerThanItsBound) {
  TApiSession session = Local();
  IOdbcApi& api = session.Api();
  TRestClient admin(FServer.AdminSettings());
  const pid_t component = FServer.Bank().Component().ProcessId();
  ASSERT_EQ(kill(component, SIGSTOP), 0);
  siginfo_t stopped{};
  waitid(P_PID, static_cast<id_t>(component), &stopped, WSTOPPED | WEXITED | WNOWAIT);

  const std::string silent =
      fmt::format("coreclient.jar on {} did not answer within 5 s.", FServer.Bank().Host());
  const std::pair<const char*, std::function<std::string()>> calls[] = {
      {"Connect", [&] { return ErrorOf([&] { Local(); }); }},
      {"GetTableList", [&] { return ErrorOf([&] { api.GetTableList(session.Id(), "", ""); }); }},
      {"GetTableFields", [&] { return ErrorOf([&] { api.GetTableFields(session.Id(), "FBNK_ACCOUNT"); }); }},
      {"Prepare", [&] { return ErrorOf([&] { api.Prepare(session.Id(), "select * from FBNK_ACCOUNT"); }); }},
      {"GetCompanyList", [&] { return ErrorOf([&] { api.GetCompanyList(session.Id()); }); }},
      {"TestDataSource",
       [&] { return DefineAdminService(admin)->TestDataSource({.FName = "bank"}).FErrorMsg; }},
  };
  for (const auto& [name, call] : calls) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(call(), HasSubstr(silent)) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << name;
  }

  kill(component, SIGCONT);
  EXPECT_EQ(session.Await(session.Execute(kQuery)).FRowCount, 64);
}

// A job's own provider asks the component before the job can read. A silent component holds up neither the
// call that starts the job nor its cancel, though the handshake may wait half a minute.
TEST_F(ClientService, ASilentHostHoldsUpNeitherExecuteNorCancel) {
  TApiSession session = Local();
  IOdbcApi& api = session.Api();
  const pid_t component = FServer.Bank().Component().ProcessId();
  ASSERT_EQ(kill(component, SIGSTOP), 0);
  siginfo_t stopped{};
  waitid(P_PID, static_cast<id_t>(component), &stopped, WSTOPPED | WEXITED | WNOWAIT);

  const auto start = std::chrono::steady_clock::now();
  const int job = session.Execute(kQuery);
  api.CancelJob(session.Id(), job);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_THAT(session.Await(job), FieldsAre(TJobStatusAnswer::kCanceled, "User cancel.", "", true, 0, _));
  api.FinishJob(session.Id(), job);

  kill(component, SIGCONT);
  EXPECT_EQ(session.Await(session.Execute(kQuery)).FRowCount, 64);
}

TEST_F(ClientService, ARunningJobMustBeCancelledBeforeItIsFinished) {
  TApiSession session = Local();
  IOdbcApi& api = session.Api();
  const int job = session.Execute(kEndlessQuery);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(api.GetJobStatus(session.Id(), job).FStatus, TJobStatusAnswer::kRunning);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_EQ(ErrorOf([&] { api.FinishJob(session.Id(), job); }), "ERestError: Job 1 is still running.");

  api.CancelJob(session.Id(), job);
  EXPECT_THAT(session.Await(job), FieldsAre(TJobStatusAnswer::kCanceled, "User cancel.", "", true, 0, _));
  api.FinishJob(session.Id(), job);
  EXPECT_EQ(session.Await(job).FStatus, TJobStatusAnswer::kClosed);

  const int failing = session.Execute("select * from @RATES('XXX')");
  EXPECT_THAT(session.Await(failing), Field(&TJobStatusAnswer::FReason, HasSubstr("Unknown currency")));
  EXPECT_THAT(ErrorOf([&] { api.CancelJob(session.Id(), failing); }), HasSubstr("Unknown currency"));
  EXPECT_TRUE(NoFileIsLeft());
}

TEST_F(ClientService, NobodyReachesAnothersSessionJobOrFile) {
  TApiSession owner = Remote();
  const int finished = owner.Execute(kQuery);
  const std::string file = owner.Await(finished).FFileName;
  const int running = owner.Execute(kEndlessQuery);

  TApiSession stranger = Local();
  EXPECT_EQ(ErrorOf([&] { stranger.Api().GetJobStatus(owner.Id(), finished); }), kInvalidSession);
  EXPECT_EQ(ErrorOf([&] { stranger.Api().CancelJob(owner.Id(), running); }), kInvalidSession);
  // Nor ends it, and the answer is that for a session that is gone.
  stranger.Api().Disconnect(owner.Id());
  stranger.Api().Disconnect(owner.Id() ^ 1);
  for (const std::string& name :
       {file, (FServer / "config.ini").string(), file + "/../../admins", std::string()}) {
    EXPECT_THAT(ErrorOf([&] { stranger.Download(name); }), HasSubstr(kRefusedFile));
  }

  TApiSession neighbour = Remote();
  IOdbcApi& api = neighbour.Api();
  // Another session's job is answered as an unknown session is, so a number that fits shows nothing.
  for (const int job : {finished, running, 99}) {
    for (const TSessionId session : {neighbour.Id(), neighbour.Id() ^ 1}) {
      EXPECT_EQ(ErrorOf([&] { api.GetJobStatus(session, job); }), kInvalidSession);
      EXPECT_EQ(ErrorOf([&] { api.GetJobFileName(session, job); }), kInvalidSession);
      EXPECT_EQ(ErrorOf([&] { api.FinishJob(session, job); }), kInvalidSession);
      EXPECT_EQ(ErrorOf([&] { api.CancelJob(session, job); }), kInvalidSession);
    }
  }

  EXPECT_TRUE(exists(FServer / "config.ini"));
  EXPECT_EQ(owner.Api().GetJobStatus(owner.Id(), running).FStatus, TJobStatusAnswer::kRunning);
  EXPECT_EQ(owner.Await(finished).FStatus, TJobStatusAnswer::kFinished);
  EXPECT_EQ(RowsIn(owner.Download(file)), CustomerRows());
}

TEST_F(ClientService, ANameIsTheOnlyKeyAndAnyVerbTakesTheFileOnce) {
  TApiSession owner = Remote();
  const std::string file = owner.Await(owner.Execute(kQuery)).FFileName;
  // From the same address, with all that its own name shows: folder, form and number.
  TApiSession neighbour = Remote();
  const fs::path own = neighbour.Await(neighbour.Execute(kQuery)).FFileName;
  const std::string digits = own.stem().string().substr(4);
  const std::uint64_t low = std::stoull(digits.substr(16), nullptr, 16);
  for (std::uint64_t step = 1; step <= 8; ++step) {
    for (const std::uint64_t near : {low + step, low - step}) {
      const fs::path guess = own.parent_path() / fmt::format("temp{}{:016X}.tmp", digits.substr(0, 16), near);
      EXPECT_THAT(ErrorOf([&] { neighbour.Download(guess); }), HasSubstr(kRefusedFile)) << guess;
    }
  }
  // Nor can it reach the owner's session, which would name the file, by a number near its own.
  for (int step = 1; step <= 8; ++step) {
    for (const TSessionId near : {neighbour.Id() + step, neighbour.Id() - step}) {
      EXPECT_EQ(ErrorOf([&] { neighbour.Api().GetJobFileName(near, 1); }), kInvalidSession) << near;
    }
  }

  const std::string copy = FServer / "copy";
  EXPECT_EQ(Curl("GetFile?FileName=" + file, {"-X", "POST", "-o", copy, "-w", "%{http_code}"}), "200");
  EXPECT_EQ(RowsIn(copy), CustomerRows());
  EXPECT_TRUE(WaitUntil([&] { return !exists(fs::path(file)); }));
  EXPECT_THAT(ErrorOf([&] { owner.Download(file); }), HasSubstr(kRefusedFile));
  EXPECT_EQ(RowsIn(neighbour.Download(own)), CustomerRows());
}

TEST_F(ClientService, AStartDeletesWhatAKilledRunLeftAndNothingElse) {
  TApiSession before = Remote();
  const fs::path result = before.Await(before.Execute(kQuery)).FFileName;
  const fs::path catalogue = before.Api().GetTableList(before.Id(), "", "").FFileName;
  FServer.Kill();
  const fs::path temp = FServer.TempDir();
  for (const char* name : {"temp/temp1_2.tmp", "temp/temp0123456789ABCDEF0123456789ABCDEF.synlz-journal",
                           "temp/notes.txt", "temp/temp1_2.txt", "temp/tempAB.tmp", "precious"}) {
    FServer.Write(name, "rows");
  }
  create_symlink(FServer / "precious", temp / "temp0123456789ABCDEF0123456789ABCDEE.tmp");
  create_directory(temp / "temp0123456789ABCDEF0123456789ABCDED.lz4");
  ASSERT_TRUE(exists(result) && exists(catalogue));

  FServer.Start();
  EXPECT_THAT(FileNames(temp),
              ElementsAre("notes.txt", "temp0123456789ABCDEF0123456789ABCDED.lz4",
                          "temp0123456789ABCDEF0123456789ABCDEE.tmp", "temp1_2.txt", "tempAB.tmp"));
  EXPECT_EQ(ReadFile(FServer / "precious"), "rows");

  // A server that shares the folder leaves alone what a running one has handed out.
  TApiSession after = Remote();
  const std::string live = after.Await(after.Execute(kQuery)).FFileName;
  TServerProcess other(fmt::format("Temp={}", temp.string()));
  other.Start();
  EXPECT_EQ(RowsIn(after.Download(live)), CustomerRows());
}

TEST_F(ClientService, DisconnectingAndStoppingLeaveNothingBehind) {
  const auto leaveWorkAround = [this](TApiSession& session) {
    session.Await(session.Execute(kQuery));
    session.Api().GetTableList(session.Id(), "", "");
    session.Api().Prepare(session.Id(), std::string(kQuery));
    session.Execute(kQuery);
    ASSERT_TRUE(WaitUntil([this] { return Activity().at(0).FStatus == "Finished"; }));
    session.Execute(kEndlessQuery);
    EXPECT_THAT(FileNames(FServer.TempDir()), SizeIs(Ge(4)));
  };

  TApiSession first = Remote();
  leaveWorkAround(first);
  first.Api().Disconnect(first.Id());
  EXPECT_THAT(FileNames(FServer.TempDir()), IsEmpty());
  // The endless query, which the disconnect cancelled, comes first.
  EXPECT_THAT(Activity(), ElementsAre(Field(&TActivityRecord::FStatus, "Canceled"),
                                      Field(&TActivityRecord::FStatus, "Finished"),
                                      Field(&TActivityRecord::FStatus, "Finished")));
  EXPECT_EQ(ErrorOf([&] { first.Execute(kQuery); }), kInvalidSession);
  first.Api().Disconnect(first.Id());

  TApiSession second = Local();
  leaveWorkAround(second);
  FServer.Stop();
  EXPECT_THAT(FileNames(FServer.TempDir()), IsEmpty());
}

TEST_F(ClientService, SixtyFourClientsAtOnceEachGetTheirOwnRows) {
  const std::vector<std::string> rows = CustomerRows();
  std::latch ready(std::ssize(rows));
  std::vector<std::future<std::vector<std::string>>> clients;
  for (std::size_t number = 0; number < rows.size(); ++number) {
    clients.push_back(std::async(std::launch::async, [&, number] {
      ready.arrive_and_wait();
      TApiSession session(FServer.ClientSettings(fmt::format("127.0.0.{}", 2 + number % 4)), "pack=synlz");
      const int job = session.Execute(fmt::format("{} where _ID <= {}", kQuery, 100001 + number));
      const fs::path file = GetFilePack("synlz")->Unpack(session.Download(session.Await(job).FFileName));
      session.Api().FinishJob(session.Id(), job);
      session.Api().Disconnect(session.Id());
      return RowsIn(file);
    }));
  }
  for (std::size_t number = 0; number < rows.size(); ++number) {
    EXPECT_THAT(clients[number].get(), ElementsAreArray(rows.data(), number + 1));
  }
  EXPECT_TRUE(NoFileIsLeft());
}

// Another real account of this machine, with the default folder and with one set in a folder that all may
// enter, as /tmp is; the data folder is open to it, as /var/lib is.
TEST(ResultFiles, AnotherAccountCanNeitherListNorTakeNorPlantThem) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can act as another account";
  constexpr uid_t kOther = 54321;
  const auto asOther = [&](std::vector<std::string> aCommand) {
    aCommand.insert(aCommand.begin(), {"setpriv", fmt::format("--reuid={}", kOther),
                                       fmt::format("--regid={}", kOther), "--clear-groups"});
    return RunCommand({aCommand});
  };
  const TTempFolder shared;
  fs::permissions(shared.Path(), fs::perms::all | fs::perms::sticky_bit);
  fs::create_directory(shared / "results");
  fs::permissions(shared / "results", fs::perms::owner_all);

  for (const std::string& setting : {std::string("Temp="), "Temp=" + (shared / "results").string()}) {
    TRunningServer server(setting, {.FCustomers = 64});
    fs::permissions(server.Path(), fs::perms(0755));
    TApiSession owner(server.ClientSettings(kRemoteAddress));
    const fs::path file = owner.Await(owner.Execute(kQuery)).FFileName;
    const fs::path folder = file.parent_path();
    EXPECT_EQ(folder, setting == "Temp=" ? server / "temp" : shared / "results") << setting;

    const std::string planted = (folder / "temp0123456789ABCDEF0123456789ABCDEF.tmp").string();
    const std::vector<std::vector<std::string>> tries = {{"ls", folder},
                                                         {"cat", file},
                                                         {"rm", "-f", file},
                                                         {"mv", file, shared.Path()},
                                                         {"touch", planted},
                                                         {"mkdir", (server / "temp2").string()},
                                                         {"ln", "-s", "/", planted}};
    for (const auto& command : tries) {
      const TRunResult result = asOther(command);
      EXPECT_NE(result.FExitCode, 0) << Join(command, " ") << ": " << result;
      EXPECT_THAT(result.FOutput, HasSubstr("Permission denied")) << Join(command, " ");
    }
    EXPECT_FALSE(exists(fs::symlink_status(planted)));
    EXPECT_THAT(RowsIn(owner.Download(file)), SizeIs(64)) << setting;
  }
}

}  // namespace
}  // namespace dravik::test
