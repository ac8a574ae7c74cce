#include <gmock/gmock.h>

#include "platform/ascii.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/places.h"
#include "tests/support/prefix.h"
#include "tests/support/server/running_server.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;

const fs::path kBuild = BuildFolder().parent_path() / "i386";
const std::string kPlace = "lib/i386-linux-gnu/";

// Through the emulator, since not every kernel runs 32-bit programs.
TCommand Emulated(std::vector<std::string> aArguments) {
  aArguments.insert(aArguments.begin(), "qemu-i386");
  return {std::move(aArguments)};
}

// The 64-bit programs have the same names, and may share the prefix.
TEST(I386, InstallsIntoAPlaceOfItsOwn) {
  EXPECT_THAT(TPrefix().Install(kBuild),
              testing::ElementsAre(kPlace + "bin/dravik_odbc_install", kPlace + "bin/rowscout",
                                   kPlace + "odbc/dravik_odbc.so", kPlace + "odbc/dravik_odbc_install",
                                   kPlace + "odbc/dravik_odbc_setup"));
}

TEST(I386, DriverReadsRowsFromThe64BitServer) {
  TOdbcFiles odbc;
  TRunningServer server;
  const TPrefix prefix;
  prefix.Install(kBuild);
  const TRunResult installed =
      RunCommand(Emulated({prefix / kPlace / "odbc/dravik_odbc_install", "-install", "-local"}));
  ASSERT_EQ(installed.FOutput, "Driver installed. Usage count: 1\n");
  odbc.AddDataSource("Bank", fmt::format("127.0.0.1:{}", server.Port()), {{"Driver", "Ostrel ODBC for T24"}});

  // Account numbers need 64 bits, and titles are not all ASCII.
  const samples::TTable& accounts = server.Bank().Table("FBNK.ACCOUNT");
  std::string expected;
  for (const samples::TRecord& record : accounts.FRecords) {
    expected += fmt::format("{}|{}|\n", record.FId, accounts.Text(record, "ACCOUNT.TITLE"));
  }
  const TRunResult rows = RunCommand(Emulated(
      {kBuild / "test-bin/odbc_rows", "DSN=Bank", "select _ID;I, ACCOUNT_TITLE;C.200 from FBNK_ACCOUNT"}));
  EXPECT_EQ(rows.FOutput, expected);
  EXPECT_TRUE(fs::is_empty(server.TempDir()));
}

TEST(I386, RowScoutStarts) {
  const TTempFolder home;
  TChildProcess screen({{"Xvfb", "-displayfd", "1", "-nolisten", "unix", "-nolisten", "tcp"}});
  ASSERT_TRUE(screen.WaitForOutput("\n"));
  const std::map<std::string, std::string> environment = {
      {"DISPLAY", ":" + std::string(Trim(screen.Output()))},
      {"QT_QPA_PLATFORM", "xcb"},
      {"HOME", home.Path()},
      {"XDG_CONFIG_HOME", home.Path()},
      {"XDG_RUNTIME_DIR", home.Path()}};
  const TPrefix prefix;
  prefix.Install(kBuild);
  TCommand command = Emulated({prefix / kPlace / "bin/rowscout"});
  command.FEnvironment = environment;
  TChildProcess program(command);
  const TRunResult window =
      RunCommand({{"xdotool", "search", "--sync", "--onlyvisible", "--name", "RowScout v", "getwindowname"},
                  environment});
  EXPECT_THAT(window.FOutput, testing::HasSubstr(" (32 bit) ")) << program.Output();
  EXPECT_TRUE(program.IsRunning());
}

}  // namespace
}  // namespace dravik::test
