#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/socket.h"
#include "protocol/services/admin_service.h"
#include "protocol/services/odbc_api.h"
#include "samples/account_folder.h"
#include "server/host/wire/reply.h"
#include "tests/support/bank/component.h"
#include "tests/support/error_of.h"
#include "tests/support/login/login_host.h"
#include "tests/support/server/server_process.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kFiles[] = {"coreclient.jar", "coreclient.properties", "dravik_startup.sh",
                                  "dravik_startup.cmd"};

// As another program of this machine would ask the component: its reply, or the error.
std::string AskAsStranger(int aPort, const TRequest& aRequest) try {
  constexpr TSocket::TTime kLimit = std::chrono::minutes(1);
  TSocket socket = TSocket::Connect("127.0.0.1", aPort, kLimit);
  socket.Write(aRequest.Line(), kLimit);
  const std::string text =
      ReadFrame([&](char* buffer, std::size_t size) { return socket.Read(buffer, size, {}, kLimit); });
  CheckResponseFlags(CutReply(text));
  return std::string(CutReply(text));
} catch (const std::exception& error) {
  return error.what();
}

// A host with nothing installed, a server whose data source BANK names it, and the installer's folder.
class Installer : public testing::TestWithParam<TLoginKind> {
 protected:
  Installer() {
    const TParamList params = FHost.Params();
    nlohmann::json alias = {{"Name", "BANK"},
                            {"Type", "JBASE"},
                            {"Host", fmt::format("127.0.0.1:{}", FComponentPort)},
                            {"User", TLoginHost::kUser},
                            {"Password", TLoginHost::kPassword}};
    // The settings that we ship, with the test's own behind them.
    std::string negoc = ReadFile(BuiltJar().parent_path() / "negoc.txt");
    for (const char* name : {"SSH", "login_port", "timeout"}) {
      alias["Params"][name] = params.Get(name);
      negoc += fmt::format("{}={}\r\n", name, params.Get(name));
    }
    FServer.Write("aliases.json", nlohmann::json::array({alias}).dump());
    fs::copy(BuiltJar(), FServer.Path());

    FWork.Write("negoc.txt", negoc);
    for (const char* name : kFiles) fs::copy(BuiltJar().parent_path() / name, FWork.Path());
    FWork.Write("coreclient.properties", fmt::format("bind=127.0.0.1\nport={}\n", FComponentPort));
  }

  TRunResult Install(std::vector<std::string> aArguments) {
    TCommand command = FServer.Command("coreclientInstall");
    command.FArguments.insert(command.FArguments.end(), aArguments.begin(), aArguments.end());
    command.FFolder = FWork.Path();
    return RunCommand(command);
  }

  TJobStatusAnswer QuerySectors(std::string_view aAlias) {
    TRestClient client(FServer.ClientSettings());
    const auto api = DefineOdbcApi(client);
    const TSessionId session =
        api->Connect(fmt::format("alias={};company=BNK;client=odbc;ver=3", aAlias)).FSessionId;
    const int job = api->Execute(session, "select _ID from FBNK_SECTOR", 0).FJobId;
    TJobStatusAnswer status;
    WaitUntil(
        [&] { return (status = api->GetJobStatus(session, job)).FStatus != TJobStatusAnswer::kRunning; });
    return status;
  }

  int CountSectors(std::string_view aAlias = "BANK") {
    const TJobStatusAnswer status = QuerySectors(aAlias);
    EXPECT_EQ(status.FStatus, TJobStatusAnswer::kFinished) << aAlias << ": " << status.FReason;
    return status.FRowCount;
  }

  // A second data source of the same bank, whose Host is aHost.
  void AddAlias(std::string_view aName, const std::string& aHost) {
    nlohmann::json aliases = nlohmann::json::parse(ReadFile(FServer / "aliases.json"));
    nlohmann::json alias = aliases.at(0);
    alias["Name"] = aName;
    alias["Host"] = aHost;
    aliases.push_back(alias);
    FServer.Write("aliases.json", aliases.dump());
  }

  TLoginHost FHost{GetParam()};
  const int FComponentPort = FreePort();
  TServerProcess FServer{"LogLevel=3"};  // with what the host prints
  TTempFolder FWork;
};

INSTANTIATE_TEST_SUITE_P(, Installer, testing::Values(TLoginKind::Telnet, TLoginKind::SSH),
                         [](const auto& aCase) { return NameOf(aCase.param); });

TEST_P(Installer, InstallsAComponentThatTheServerStartsUpdatesAndStops) {
  const TRunResult installed = Install({"bank"});
  ASSERT_EQ(installed.FExitCode, 0) << installed.FOutput;
  EXPECT_THAT(installed.FOutput,
              testing::ContainsRegex("Installing coreclient.jar into 127.0.0.1\n\\.+\ndone.\n$"));
  EXPECT_EQ(FileNames(FHost.Account()).size(), std::size(kFiles));
  for (const char* name : kFiles)
    EXPECT_TRUE(ReadFile(FHost.Account() / name) == ReadFile(FWork / name)) << name;

  const samples::TBank bank;
  const auto sectors = std::ssize(bank.Table("FBNK.SECTOR").FRecords);
  samples::WriteAccount(bank, FHost.Account());
  FHost.HandOver();
  FServer.Start();
  EXPECT_EQ(CountSectors(), sectors);
  // The test is a stranger to the component, which serves only the server that started it: not one byte of
  // an answer comes back.
  const std::string jar = ReadFile(FHost.Account() / "coreclient.jar");
  EXPECT_THAT(AskAsStranger(FComponentPort, TRequest("gettablelist")), HasSubstr("Invalid ReadInt()"));
  EXPECT_THAT(AskAsStranger(FComponentPort, TRequest("update").Add("content", ToBase64(jar))),
              HasSubstr("Invalid ReadInt()"));
  EXPECT_THAT(
      FServer.Process().Output(),
      testing::AllOf(HasSubstr("Server key: ********"), Not(testing::ContainsRegex("Server key: [0-9A-F]"))));

  FWork.Write("news", "another version");
  ASSERT_EQ(RunCommand({{"jar", "uf", FServer / "coreclient.jar", "news"}, {}, FWork.Path()}).FExitCode, 0);
  EXPECT_EQ(CountSectors(), sectors);
  EXPECT_TRUE(ReadFile(FHost.Account() / "coreclient.jar") == ReadFile(FServer / "coreclient.jar"));
  EXPECT_THAT(FServer.Process().Output(), HasSubstr("coreclient.jar updated on 127.0.0.1"));

  // An update of the data source ends the component, so that it comes back with the new settings.
  TRestClient client(FServer.AdminSettings());
  const auto admin = DefineAdminService(client);
  admin->DataSourceUpdate(admin->GetDataSourceList().at(0));
  EXPECT_TRUE(WaitUntil([&] { return !IsListening(FComponentPort); }));
  EXPECT_EQ(CountSectors(), sectors);

  EXPECT_TRUE(IsListening(FComponentPort));
  FServer.Stop();
  EXPECT_TRUE(WaitUntil([&] { return !IsListening(FComponentPort); }));
}

// However a data source writes the host, and for the bank's own tools beside the server, the component that
// the server started is the one to reach, with its key: nobody gets a refusal, and nothing starts twice.
TEST_P(Installer, EverySpellingOfTheHostAndTheBanksToolsReachTheServersComponent) {
  ASSERT_EQ(Install({"bank"}).FExitCode, 0);
  const samples::TBank bank;
  const auto sectors = std::ssize(bank.Table("FBNK.SECTOR").FRecords);
  samples::WriteAccount(bank, FHost.Account());
  FHost.HandOver();
  AddAlias("LOCAL", fmt::format("localhost:{}", FComponentPort));
  AddAlias("TYPO", fmt::format("localhots:{}", FComponentPort));
  FServer.Start();

  EXPECT_EQ(CountSectors("BANK"), sectors);
  EXPECT_EQ(CountSectors("LOCAL"), sectors);
  const std::string output = FServer.Process().Output();
  EXPECT_EQ(output.find("Starting coreclient.jar"), output.rfind("Starting coreclient.jar")) << output;
  EXPECT_THAT(output, Not(HasSubstr("refused this server")));

  // Its key lies where only the server's account may look.
  const fs::path keys = FServer / "component_keys";
  EXPECT_EQ(fs::status(keys).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(keys / fmt::format("127.0.0.1_{}", FComponentPort)).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  FServer.Write("loadprobe.ini", "TestTable=FBNK_SECTOR\nTestMinSPU=1\nTestRecordCount=10\n");
  TCommand probe = FServer.Command("loadprobe");
  probe.FFolder = FServer.Path();
  EXPECT_THAT(RunCommand(probe, "2\n\n").FOutput, HasSubstr("Optimal SPU count is"));
  EXPECT_EQ(CountSectors("LOCAL"), sectors) << "the server's component is still the one that runs";

  // A Host with a typo fails, and once mended it works at once, without a restart of the server.
  EXPECT_THAT(ErrorOf([&] { QuerySectors("TYPO"); }), HasSubstr("localhots"));
  TRestClient client(FServer.AdminSettings());
  const auto admin = DefineAdminService(client);
  TDataSourceRecord typo = admin->GetDataSourceList().at(2);
  ASSERT_EQ(typo.FName, "TYPO");
  typo.FHost = fmt::format("localhost:{}", FComponentPort);
  admin->DataSourceUpdate(typo);
  EXPECT_EQ(CountSectors("TYPO"), sectors);
  EXPECT_EQ(CountSectors("BANK"), sectors);
}

TEST_P(Installer, FailsWithOneLine) {
  const auto failure = [&](std::vector<std::string> arguments) {
    const TRunResult result = Install(std::move(arguments));
    EXPECT_NE(result.FExitCode, 0);
    return std::string(Split(Trim(result.FOutput), '\n').back());
  };
  EXPECT_EQ(failure({}), "Usage: coreclientInstall <alias>");
  EXPECT_EQ(failure({"NONE"}), "Alias \"NONE\" not found.");
  FHost.AddQuirk("no-compile");
  EXPECT_THAT(failure({"BANK"}),
              testing::StartsWith("ECompileException: Failed to compile CORECLIENT.INSTALL: "));
  fs::remove(FWork / "negoc.txt");
  EXPECT_EQ(failure({"BANK"}), "EOSError: Cannot open \"negoc.txt\": No such file or directory");
  fs::remove(FWork / "coreclient.jar");
  EXPECT_EQ(failure({"BANK"}), "coreclient.jar not found.");
  fs::remove(FServer / "config.ini");
  EXPECT_THAT(failure({"BANK"}), HasSubstr("config.ini\" configuration file."));
}

}  // namespace
}  // namespace dravik::test
