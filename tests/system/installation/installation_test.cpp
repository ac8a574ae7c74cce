#include <fmt/core.h>
#include <gmock/gmock.h>

#include <csignal>

#include "platform/ascii.h"
#include "samples/account_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/places.h"
#include "tests/support/prefix.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using namespace testing;

const std::string kDriverFolder = DRAVIK_LIBDIR "/odbc/";

// An installation, and a data folder made of its samples, whose jBASE data source is on this machine.
class Installation : public Test {
 protected:
  Installation() {
    const fs::path samples = FPrefix / "share/dravik";
    for (const char* name : {"admins", "loadprobe.ini", "coreclient/coreclient.jar"}) {
      fs::copy(samples / name, FData.Path());
    }
    FData.Write("config.ini",
                ReplaceAll(ReadFile(samples / "config.ini"), "Port=1044", fmt::format("Port={}", FPort)));
    FData.Write("aliases.json", ReplaceAll(ReadFile(samples / "aliases.json"), "t24.bank.example:8125",
                                           fmt::format("127.0.0.1:{}", FComponentPort)));
  }

  TCommand Installed(std::vector<std::string> aArguments) const {
    aArguments.front() = FPrefix / aArguments.front();
    return {std::move(aArguments),
            {{"OSTREL_DATA_DIR", FData.Path()},
             {"HOME", FData.Path()},
             {"XDG_CONFIG_HOME", FData.Path()},
             {"XDG_RUNTIME_DIR", FData.Path()},
             {"QT_QPA_PLATFORM", "offscreen"},
             {"QT_LOGGING_RULES", "qt.widgets.painting=true"},
             {"QT_FORCE_STDERR_LOGGING", "1"}},
            FData.Path()};
  }

  const TPrefix FPrefix;
  const std::vector<std::string> FFiles = FPrefix.Install(BuildFolder());
  const TTempFolder FData;
  const TOdbcFiles FOdbc;
  const int FPort = FreePort();
  const int FComponentPort = FreePort();
};

TEST_F(Installation, HoldsEveryDeliverableAndNoWayBackToTheBuild) {
  std::vector<std::string> expected;
  const auto expect = [&](const std::string& folder, std::initializer_list<const char*> names) {
    for (const char* name : names) expected.push_back(folder + name);
  };
  expect("bin/", {"qxconsole", "qxservice", "qxdrvadm", "rowscout", "loadprobe", "coreclientInstall",
                  "dravik_odbc_install"});
  expect(kDriverFolder, {"dravik_odbc64.so", "dravik_odbc_install", "dravik_odbc_setup"});
  expect("share/dravik/", {"config.ini", "aliases.json", "admins", "loadprobe.ini"});
  expect("share/dravik/coreclient/", {"coreclient.jar", "coreclient.properties", "dravik_startup.sh",
                                      "dravik_startup.cmd", "CORECLIENT.RUNTIME", "negoc.txt"});
  EXPECT_THAT(FFiles, UnorderedElementsAreArray(expected));

  // A run path is such a text too.
  for (const std::string& file : FFiles) {
    EXPECT_EQ(ReadFile(FPrefix / file).find(BuildFolder()), std::string::npos) << file;
  }
}

TEST_F(Installation, ServesRowsFromItsOwnFilesAlone) {
  const samples::TBank bank;
  const TTempFolder account;
  samples::WriteAccount(bank, account.Path());
  fs::copy(FPrefix / "share/dravik/coreclient", account.Path());
  // Started by hand, it serves the server that its settings name.
  TChildProcess component({{"./dravik_startup.sh", "coreclient.jar", "-nolog", "bind=127.0.0.1",
                            fmt::format("port={}", FComponentPort), "allow=127.0.0.1"},
                           {{"CORECLIENT_JAVA_OPTIONS", "-XX:-UsePerfData -Xmx256m"}},
                           account.Path()});
  TChildProcess server(Installed({"bin/qxconsole"}));
  ASSERT_TRUE(component.WaitForOutput("Press CTRL-C")) << component.Output();
  ASSERT_TRUE(server.WaitForOutput("Background server is running.")) << server.Output();

  // The installer on the path is the one beside the driver.
  EXPECT_EQ(RunCommand(Installed({"bin/dravik_odbc_install", "-install", "-local"})).FOutput,
            "Driver installed. Usage count: 1\n");
  EXPECT_THAT(ReadFile(FOdbc.DriverFile()),
              HasSubstr(canonical(FPrefix / kDriverFolder) / "dravik_odbc64.so"));
  FOdbc.AddDataSource("Bank", fmt::format("localhost:{}", FPort),
                      {{"Driver", "Ostrel ODBC for T24 x64"}, {"alias", "T24_JBASE"}});

  const samples::TTable& accounts = bank.Table("FBNK.ACCOUNT");
  std::string expected;
  for (const samples::TRecord& record : accounts.FRecords) {
    expected += fmt::format("{}|{}\n", record.FId, accounts.Text(record, "CURRENCY"));
  }
  EXPECT_EQ(RunCommand({{"isql", "-v", "-3", "-b", "-d|", "Bank"}}, "select _ID, CURRENCY from F_ACCOUNT\n")
                .FOutput,
            expected);
  EXPECT_THAT(FileNames(FData / "logs"), Not(IsEmpty()));
}

TEST_F(Installation, EveryOtherProgramStarts) {
  // Qt says so when it draws a window.
  const std::string drawn = "qt.widgets.painting";
  const std::pair<std::vector<std::string>, std::string> programs[] = {
      {{"bin/loadprobe"}, "T24_SQLSERVER"},
      {{"bin/coreclientInstall", "NOPE"}, "Alias \"NOPE\" not found."},
      {{"bin/dravik_odbc_install"}, "-uninstall: uninstalls driver"},
      {{"bin/qxdrvadm"}, drawn},
      {{"bin/rowscout"}, drawn},
      {{kDriverFolder + "dravik_odbc_setup", "Ostrel ODBC for T24 x64"}, drawn}};
  for (const auto& [arguments, sign] : programs) {
    TChildProcess program(Installed(arguments));
    EXPECT_TRUE(program.WaitForOutput(sign)) << arguments.front() << ": " << program.Output();
  }

  TChildProcess service(Installed({"bin/qxservice"}));
  ASSERT_TRUE(WaitUntil([&] { return IsListening(FPort); })) << service.Output();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(), 0) << service.Output();
}

}  // namespace
}  // namespace dravik::test
