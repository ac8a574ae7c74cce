#include <gmock/gmock.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/program.h"
#include "platform/socket.h"
#include "protocol/services/admin_service.h"
#include "server/foundation/crypto.h"
#include "tests/support/places.h"
#include "tests/support/server/server_process.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using namespace testing;

std::size_t Occurrences(std::string_view aText, std::string_view aPart) {
  std::size_t count = 0;
  for (std::size_t at = aText.find(aPart); at != std::string_view::npos; at = aText.find(aPart, at + 1))
    ++count;
  return count;
}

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

TEST(Console, SaysOnceThatItCannotWriteItsLogAndServesOn) {
  TServerProcess server("LogLevel=3");
  std::filesystem::create_directories(server.LogDir() / "qxconsole.log");
  server.Start();
  TRestClient client(server.AdminSettings());
  for (int call = 0; call < 10; ++call)
    EXPECT_THAT(DefineAdminService(client)->RetrieveActivity(), IsEmpty());
  const std::string output = server.Process().Output();
  EXPECT_THAT(output, HasSubstr(fmt::format("There is no log in \"{}\": ", server.LogDir().string())));
  EXPECT_EQ(output.find("There is no log"), output.rfind("There is no log")) << output;
}

TEST(Console, LogsEachCallFromLevelFourOn) {
  for (const int level : {3, 4}) {
    TServerProcess server(fmt::format("LogLevel={}", level));
    server.Start();
    TRestClient client(server.AdminSettings());
    EXPECT_THAT(DefineAdminService(client)->RetrieveActivity(), IsEmpty());
    server.Stop();
    const std::string log = ReadFile(server.LogDir() / "qxconsole.log");
    const auto calls = ContainsRegex(
        "Enter /root/DrvAdminService.RetrieveActivity from 127.0.0.1\n.*"
        "Leave /root/DrvAdminService.RetrieveActivity from 127.0.0.1 \\([0-9]+ ms\\)\n");
    if (level == 4) {
      EXPECT_THAT(log, calls);
    } else {
      EXPECT_THAT(log, Not(calls));
    }
  }
}

// The port and the result folder are taken at start; the others count at once, as "LogLevel" shows.
TEST(Console, SaysWhichChangedSettingsWaitForARestart) {
  TServerProcess server;
  server.Start();
  const int port = FreePort();
  const std::filesystem::path temp = server / "other";
  std::filesystem::create_directory(temp);
  const std::string config = ReadFile(server / "config.ini");
  ReplaceFile(server / "config.ini", fmt::format("Port={}\nLogLevel=4\nTemp={}\nLogDir={}\n", port,
                                                 temp.string(), server.LogDir().string()));
  const std::string file = (server / "config.ini").string();
  EXPECT_TRUE(server.Process().WaitForOutput(
      fmt::format("\"Port\" in {} is now \"{}\", but the server serves port {} until it is restarted.", file,
                  port, server.Port())));
  EXPECT_TRUE(server.Process().WaitForOutput(
      fmt::format("\"Temp\" in {} is now {}/: new result files go there", file, temp.string())));
  TRestClient client(server.AdminSettings());
  EXPECT_THAT(DefineAdminService(client)->RetrieveActivity(), IsEmpty());
  EXPECT_THAT(server.Process().Output(), HasSubstr("Enter /root/DrvAdminService.RetrieveActivity"));

  // Back as at the start, it has nothing more to say.
  const auto reloads = [&] { return Occurrences(server.Process().Output(), "Load server configuration."); };
  const auto portLines = [&] { return Occurrences(server.Process().Output(), "\"Port\" in"); };
  const std::size_t reloadsBefore = reloads();
  const std::size_t portLinesBefore = portLines();
  ReplaceFile(server / "config.ini", config);
  ASSERT_TRUE(WaitUntil([&] { return reloads() > reloadsBefore; }));
  EXPECT_EQ(portLines(), portLinesBefore) << server.Process().Output();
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

// Each program that reads the data sources: under another key their secrets would be taken as clear text.
TEST(Console, EveryProgramRefusesAKeyThatDoesNotFitAndChangesNothing) {
  const TServerFolder folder;
  const std::string key(24, 'k');
  folder.Write("aliases.key", ToHex(key) + "\n");
  const std::string aliases =
      fmt::format(R"([{{"Name": "A", "Host": "h", "Type": "ora", "Password": "in clear"}},
                     {{"Name": "B", "Host": "h", "Type": "ora", "Password": "{}"}}])",
                  TOstrelTripleDES(std::string(24, 'o')).Encrypt("secret"));
  folder.Write("aliases.json", aliases);
  const std::string line = fmt::format(
      "EAliasKeyMismatch: The key file \"{}\" does not decrypt the secrets of alias \"B\" in "
      "aliases.json.\n",
      (folder / "aliases.key").string());
  for (const std::vector<std::string>& program :
       {std::vector<std::string>{"qxconsole"}, {"coreclientInstall", "A"}, {"loadprobe"}}) {
    TCommand command = folder.Command(program[0]);
    command.FArguments.insert(command.FArguments.end(), program.begin() + 1, program.end());
    command.FFolder = folder.Path();
    const TRunResult result = RunCommand(command, "\n");
    EXPECT_EQ(result.FExitCode, 1) << program[0];
    // After the log; loadprobe then asks for Enter.
    const Matcher<const std::string&> last =
        program[0] == "loadprobe" ? Matcher<const std::string&>(HasSubstr(line)) : EndsWith(line);
    EXPECT_THAT(result.FOutput, last) << program[0];
    EXPECT_EQ(ReadFile(folder / "aliases.json"), aliases);
    EXPECT_EQ(ReadFile(folder / "aliases.key"), ToHex(key) + "\n");
  }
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
