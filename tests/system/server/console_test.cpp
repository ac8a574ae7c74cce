#include <gmock/gmock.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/program.h"
#include "platform/socket.h"
#include "protocol/services/admin_service.h"
#include "tests/support/places.h"
#include "tests/support/server/server_process.h"

namespace dravik::test {
namespace {

using namespace testing;

constexpr std::string_view kGreeting =
    "\nBackground server is running.\n\nPress [Enter] to close the server.\n\n";

TEST(Console, EnterEndsIt) {
  const TServerFolder folder;
  const TVersion version = ProductVersion();
  EXPECT_THAT(
      RunCommand(folder.Command("qxconsole"), "\n"),
      FieldsAre(0,
                AllOf(HasSubstr(fmt::format("Dravik Server {}.{}/Linux64", version.FMajor, version.FMinor)),
                      HasSubstr("Temp=" + folder.TempDir().string()), HasSubstr(kGreeting))));
}

TEST(Console, WithoutInputItServesUntilASignal) {
  TServerProcess server;
  server.Start();
  server.Process().CloseInput();
  TRestClient client(server.AdminSettings());
  for (int call = 0; call < 10; ++call)
    EXPECT_THAT(DefineAdminService(client)->RetrieveActivity(), IsEmpty());
  server.Process().Signal(SIGINT);
  EXPECT_EQ(server.Process().Wait(), 0);
}

TEST(Console, InstallOpensThePortAndStops) {
  const TServerFolder folder;
  TCommand command = folder.Command("qxconsole");
  command.FArguments.push_back("/INSTALL");
  EXPECT_THAT(RunCommand(command), FieldsAre(0, HasSubstr(kGreeting)));

  const TListener rival(folder.Port());
  EXPECT_THAT(
      RunCommand(command),
      FieldsAre(1, HasSubstr(fmt::format("Cannot open port {}: Address already in use\n", folder.Port()))));
}

TEST(Console, SaysInOneLineWhyItCannotStart) {
  const auto failure = [](const char* text) {
    return FieldsAre(1, MatchesRegex(fmt::format("[^\n]*{}[^\n]*\n", text)));
  };
  const TServerFolder noPort("Port=\nLogLevel=1");
  EXPECT_THAT(RunCommand(noPort.Command("qxconsole")), failure("\"Port\" is not set in /.*config.ini"));
  const TServerFolder badPort("Port=70000\nLogLevel=1");
  EXPECT_THAT(RunCommand(badPort.Command("qxconsole")), failure("from 1 to 65535, not \"70000\""));
  std::filesystem::remove(badPort / "config.ini");
  EXPECT_THAT(RunCommand(badPort.Command("qxconsole")), failure("EFileNotFoundException: .*config.ini"));
}

TEST(Console, ServesTheSampleSettings) {
  TServerProcess server;
  // Without "Temp" the server makes a folder of its own in the system's temporary folder.
  setenv("TMPDIR", server.Path().c_str(), 1);
  const std::filesystem::path samples = SourceFolder() / "server/shell/settings";
  server.Write("config.ini", fmt::format("Port={}\n{}", server.Port(), ReadFile(samples / "config.ini")));
  copy_file(samples / "aliases.json", server / "aliases.json");
  server.Start();
  TRestClient client(server.AdminSettings());
  const auto type = [](const char* name) { return Field(&TDataSourceRecord::FDSType, name); };
  EXPECT_THAT(DefineAdminService(client)->GetDataSourceList(),
              UnorderedElementsAre(type("TAFC"), type("ORACLE"), type("MSSQL")));
  EXPECT_THAT(FileNames(server.LogDir()), Contains("qxconsole.log"));
  EXPECT_EQ(status(server / fmt::format("dravik-{}", geteuid())).permissions(), std::filesystem::perms(0700));
}

}  // namespace
}  // namespace dravik::test
