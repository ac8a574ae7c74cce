#include "protocol/services/admin_service.h"

#include <gmock/gmock.h>

#include <signal.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/model/alias_list.h"
#include "tests/support/error_of.h"
#include "tests/support/server/api_session.h"
#include "tests/support/server/running_server.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using nlohmann::json;
using namespace testing;

struct TAdministrator {
  explicit TAdministrator(const TServerFolder& aServer) : FClient(aServer.AdminSettings()) {}
  IDrvAdminService* operator->() { return FService.get(); }

  TRestClient FClient;
  std::unique_ptr<IDrvAdminService> FService = DefineAdminService(FClient);
};

class AdminService : public Test {
 protected:
  AdminService() { FServer.Start(); }

  TAlias Stored(std::string_view aName) { return TAliasList(FServer.Path()).Find(aName).value(); }

  TServerProcess FServer;
};

TEST_F(AdminService, ServesOnlyTheAccountsThatTheFileNamesNow) {
  const auto statusFor = [this](std::string_view name, std::string_view password, const char* method) {
    TRestSettings settings = FServer.ClientSettings();
    settings.FUserName = name;
    settings.FPassword = password;
    try {
      TRestClient(settings).Post(method, R"([{"Name": "NEW", "DSType": "MSSQL", "Host": "h"}])");
      return 200;
    } catch (const ERestError& error) {
      return error.Status();
    }
  };
  const std::string admins = ReadFile(FServer / "admins");
  FServer.Write("admins", "#" + admins + "open:\nlocked:!\nplain:secret\n" + admins);
  const std::string password(kAdminPassword);
  const std::vector<std::pair<std::string_view, std::string>> refused{{"", ""},
                                                                      {kAdminName, "wrong"},
                                                                      {kAdminName, ""},
                                                                      {kAdminName, password + '\0'},
                                                                      {"nobody", password},
                                                                      {"#root", password},
                                                                      {"open", ""},
                                                                      {"locked", "!"},
                                                                      {"plain", "secret"}};
  for (const auto& [name, secret] : refused) {
    for (const char* method : {"DrvAdminService._contract_", "drvadminservice.DataSourceUpdate"}) {
      EXPECT_EQ(statusFor(name, secret, method), 401) << name << " " << method;
    }
  }
  EXPECT_THAT(TAdministrator(FServer)->GetDataSourceList(), IsEmpty());
  EXPECT_EQ(statusFor(kAdminName, password, "DrvAdminService.DataSourceUpdate"), 200);

  std::filesystem::remove(FServer / "admins");
  EXPECT_EQ(statusFor(kAdminName, password, "DrvAdminService._contract_"), 401);
  EXPECT_TRUE(FServer.Process().WaitForOutput("admins\": No such file"));
  EXPECT_THAT(FServer.Process().Output(), Not(HasSubstr(password)));
}

TEST_F(AdminService, AnswersWithTheOutputsAndThenTheResult) {
  TRestClient client(FServer.AdminSettings());
  const std::string record =
      R"({"Name":"A_B","Description":"","DSType":"ORACLE","Host":"h","User":"","Password":"","DefaultCompany":"",)"
      R"("Schema":"","Compression":false,"Parameters":[],"Companies":[]})";
  EXPECT_EQ(
      client.Post("DrvAdminService.DataSourceUpdate", R"([{"Name":"a b","DSType":"ORACLE","Host":"h"}])"),
      R"({"result":[)" + record + R"(,"",true]})");
  EXPECT_EQ(client.Post("DrvAdminService.GetDataSourceList", ""), R"({"result":[[)" + record + "]]}");
  EXPECT_EQ(client.Post("DrvAdminService.DataSourceDelete", R"(["X"])"),
            R"({"result":["Datasource \"X\" not found.",false]})");
  EXPECT_EQ(client.Post("DrvAdminService.CancelQuery", "[7]"), R"({"result":[]})");
}

TEST_F(AdminService, KeepsSecretsButNeverShowsThem) {
  TAdministrator admin(FServer);
  TDataSourceRecord record{
      .FName = "LIVE",
      .FDescription = "Zürich",
      .FDSType = "ORACLE",
      .FHost = "db",
      .FUser = "t24",
      .FPassword = "secret1",
      .FSchema = "T24",
      .FCompression = true,
      .FParameters = {"Password=secret2", "PrivateKey=secret3\nline=", "SchemaOwner=a=b"}};
  const TDataSourceRecord shown = admin->DataSourceUpdate(record).FRecord;
  record.FPassword = "";
  record.FParameters = {"Password=", "PrivateKey=", "SchemaOwner=a=b"};
  EXPECT_EQ(shown, record);
  EXPECT_THAT(admin->GetDataSourceList(), ElementsAre(record));

  record.FHost = "other";
  admin->DataSourceUpdate(record);
  EXPECT_EQ(Stored("LIVE").GetHost(), "other");
  EXPECT_EQ(Stored("LIVE").GetPassword(), "secret1");
  EXPECT_EQ(Stored("LIVE").GetParam("Password"), "secret2");
  EXPECT_EQ(Stored("LIVE").GetParam("PrivateKey"), "secret3\nline=");

  record.FParameters = {"PrivateKey=/keys/t24.PPK"};
  EXPECT_THAT(admin->DataSourceUpdate(record).FRecord.FParameters, ElementsAre("PrivateKey="));
  EXPECT_EQ(Stored("LIVE").GetParam("PrivateKey"), "/keys/t24.PPK");
  record.FParameters = {};
  admin->DataSourceUpdate(record);
  EXPECT_EQ(Stored("LIVE").GetParam("PrivateKey"), "");
  EXPECT_EQ(Stored("LIVE").GetParam("Password"), "");
}

TEST_F(AdminService, AJbaseSourceCompressesUnlessItWasSwitchedOff) {
  TAdministrator admin(FServer);
  TDataSourceRecord record{.FName = "J", .FDSType = "TAFC", .FHost = "h"};
  EXPECT_TRUE(admin->DataSourceUpdate(record).FRecord.FCompression);
  record.FParameters = {"Compression=0"};
  const TDataSourceRecord off = admin->DataSourceUpdate(record).FRecord;
  EXPECT_FALSE(off.FCompression);
  EXPECT_EQ(admin->DataSourceUpdate(off).FRecord, off);
}

TEST_F(AdminService, RenamesAndDeletesAlsoASourceThatHasOnlyAName) {
  TAdministrator admin(FServer);
  admin->DataSourceUpdate({.FName = "A", .FDSType = "MSSQL", .FHost = "h", .FPassword = "kept"});
  admin->DataSourceUpdate({.FName = "New Data Source"});
  EXPECT_THAT(admin->DataSourceRename("New Data Source", "a"),
              FieldsAre("Datasource \"a\" already exists", false));
  EXPECT_THAT(admin->DataSourceRename("X", "Y"), FieldsAre("Datasource \"X\" not found.", false));
  EXPECT_FALSE(admin->DataSourceRename("A", "").FResult);
  EXPECT_THAT(admin->DataSourceRename("New Data Source", "draft"), FieldsAre("", true));
  EXPECT_THAT(admin->DataSourceDelete("DRAFT"), FieldsAre("", true));
  EXPECT_TRUE(admin->DataSourceRename("a", "b c").FResult);
  EXPECT_EQ(Stored("B_C").GetPassword(), "kept");
  EXPECT_EQ(json::parse(ReadFile(FServer / "aliases.json")).size(), 1U);
}

TEST_F(AdminService, AFailedSaveChangesNothing) {
  TAdministrator admin(FServer);
  admin->DataSourceUpdate({.FName = "A", .FDSType = "MSSQL", .FHost = "h"});
  const TDataSourceRecords before = admin->GetDataSourceList();
  ReplaceFile(FServer / "aliases.json", "[half an edit");

  EXPECT_THROW(admin->DataSourceUpdate({.FName = "A", .FDSType = "MSSQL", .FHost = "other"}), ERestError);
  EXPECT_FALSE(admin->DataSourceRename("A", "B").FResult);
  EXPECT_FALSE(admin->DataSourceDelete("A").FResult);
  EXPECT_EQ(admin->GetDataSourceList(), before);
  EXPECT_EQ(ReadFile(FServer / "aliases.json"), "[half an edit");
}

TEST_F(AdminService, AServerKilledWhileSavingLeavesAWholeFile) {
  std::atomic<int> saved = 0;
  const auto source = [](int number) {
    // Long enough for a write to take its time.
    return TDataSourceRecord{"A", std::string(100'000, 'x'), "MSSQL", std::to_string(number)};
  };
  const auto savedHost = [this] { return json::parse(ReadFile(FServer / "aliases.json")).at(0).at("Host"); };
  TAdministrator(FServer)->DataSourceUpdate(source(0));

  for (int round = 0; round < 8; ++round) {
    const int first = saved;
    std::jthread editor([&] {
      ErrorOf([&] {
        for (TAdministrator admin(FServer);; ++saved) admin->DataSourceUpdate(source(saved + 1));
      });
    });
    // What a reader finds at any moment is what a crash at that moment would leave. The kill then comes as a
    // save begins: when a new name shows in the folder.
    const std::size_t names = FileNames(FServer.Path()).size();
    while (saved < first + 2) EXPECT_NO_THROW(savedHost());
    while (saved < first + 10 && FileNames(FServer.Path()).size() <= names) continue;
    FServer.Kill();
    editor.join();

    EXPECT_THAT(savedHost(), AnyOf(std::to_string(saved), std::to_string(saved + 1)));
    FServer.Start();
    EXPECT_THAT(TAdministrator(FServer)->GetDataSourceList(), SizeIs(1));
  }
}

TEST(AdminServiceWithBank, TestsTheStoredSourceAndForgetsAnOldHost) {
  TRunningServer server;
  TAdministrator admin(server);
  TDataSourceRecord bank = admin->GetDataSourceList().at(0);
  const TDataSourceRecord original = bank;
  const TConnectAnswer product = TApiSession(server.ClientSettings()).Connected();
  bank.FHost = fmt::format("127.0.0.1:{}", FreePort());
  EXPECT_THAT(
      admin->TestDataSource(bank),
      FieldsAre("Connected successfully to " + product.FProductName + "/" + product.FProductVer, true));
  EXPECT_THAT(admin->TestDataSource({.FName = "X"}), FieldsAre("Alias \"X\" not found.", false));

  admin->DataSourceUpdate(bank);
  EXPECT_FALSE(admin->TestDataSource(bank).FResult);
  admin->DataSourceUpdate(original);
  EXPECT_TRUE(admin->TestDataSource(bank).FResult);

  // An update that changes nothing still makes the server read the host's parameter tables again.
  server.Bank().Folder().Write("data/F.SPF/SYSTEM", "\nAnother site\n\n\n\n\n\nR99\n");
  admin->DataSourceUpdate(original);
  EXPECT_EQ(admin->TestDataSource(bank).FErrorMsg, "Connected successfully to Another site/R99");
}

TEST(AdminServiceWithBank, ListsAndCancelsQueries) {
  TRunningServer server;
  TAdministrator admin(server);
  TApiSession session(server.ClientSettings(kRemoteAddress));
  const int closed = session.Execute("select _ID from FBNK_CUSTOMER");
  session.Await(closed);
  session.Api().FinishJob(session.Id(), closed);
  const int running = session.Execute(kEndlessQuery);
  EXPECT_THAT(
      admin->RetrieveActivity(),
      ElementsAre(FieldsAre(running, "BANK", "", "", kRemoteAddress, _, "Running", _, _, kEndlessQuery, 0),
                  FieldsAre(closed, "BANK", "", "", kRemoteAddress, _, "Finished", Gt(0), Gt(0), _, 60)));

  admin->CancelQuery(running);
  EXPECT_EQ(session.Await(running).FReason, "Admin canceled.");
  EXPECT_EQ(admin->RetrieveActivity().at(0).FStatus, "Canceled");

  // The client closes each job that it has done with; a closed job keeps saying how it ended, and a cancel
  // that comes after its end changes nothing.
  session.Api().FinishJob(session.Id(), running);
  admin->CancelQuery(closed);
  EXPECT_THAT(admin->RetrieveActivity(),
              UnorderedElementsAre(FieldsAre(running, _, _, _, _, _, "Canceled", _, _, _, _),
                                   FieldsAre(closed, _, _, _, _, _, "Finished", _, _, _, _)));
}

// A cancel may find the host silent, and the job then never hears from it again; its time is that of its run.
TEST(AdminServiceWithBank, ACancelledQueryKeepsItsRunTime) {
  TRunningServer server;
  TAdministrator admin(server);
  TApiSession session(server.ClientSettings());
  const pid_t component = server.Bank().Component().ProcessId();
  ASSERT_EQ(kill(component, SIGSTOP), 0);
  const int id = session.Execute(kEndlessQuery);
  ASSERT_TRUE(WaitUntil([&] { return admin->RetrieveActivity().at(0).FTime >= 1; }));
  admin->CancelQuery(id);
  const auto time = [&] {
    const TActivityRecord job = admin->RetrieveActivity().at(0);
    EXPECT_EQ(job.FStatus, "Canceled");
    return job.FTime;
  };
  const int atCancel = time();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  EXPECT_EQ(time(), atCancel);
  kill(component, SIGCONT);
}

}  // namespace
}  // namespace dravik::test
