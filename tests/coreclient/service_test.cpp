// The component as a service: its start, its peers, its archive and the life of a selection.
#include <array>
#include <filesystem>

#include "platform/cipher.h"
#include "platform/socket.h"
#include "tests/coreclient/account.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using testing::HasSubstr;
using TService = TAccountTest;

TEST_F(TService, StartsFromItsScriptAndSettings) {
  const int port = FreePort();
  const std::filesystem::path shipped = BuiltJar().parent_path();
  copy_file(BuiltJar(), FFolder / "my client.jar");
  // With every commented default in force, which shows that the file names only settings that exist.
  FFolder.Write(
      "coreclient.properties",
      ReplaceAll(ReplaceAll(ReadFile(shipped / "coreclient.properties"), "\n# ", "\n! "), "\n#", "\n") +
          fmt::format("bind = 127.0.0.1\nport = {}\n", port));
  TCommand command{.FArguments = {shipped / "dravik_startup.sh", "my client.jar", "-nolog"},
                   .FEnvironment = {{"CORECLIENT_JAVA_OPTIONS", "-XX:-UsePerfData -Xmx32m"}},
                   .FFolder = FFolder.Path()};
  TChildProcess component(command);
  ASSERT_TRUE(component.WaitForOutput("Press CTRL-C to stop the server...")) << component.Output();
  EXPECT_TRUE(IsListening(port));

  command.FArguments.emplace_back();
  for (const auto& [setting, message] : TMembers{{"charset=UTF-8", "Cannot listen on port"},
                                                 {"alow=x", "Unknown setting \"alow\"."},
                                                 {"batch.size=0", "must be a positive number"}}) {
    command.FArguments.back() = setting;
    const TRunResult result = RunCommand(command);
    EXPECT_EQ(result.FExitCode, 1);
    EXPECT_THAT(result.FOutput, testing::AllOf(HasSubstr(message), testing::Not(HasSubstr("CTRL-C"))));
  }
}

TEST_F(TService, ServesOnlyItsServerAndTheNamedPeers) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"allow=login", "127.0.0.1 50000 10.0.0.9 22", true},
      {"allow=login, 127.0.0.2, 127.0.0.2/31", "10.0.0.9 50000 127.0.0.1 22", false},
      {"allow=::1/128 127.0.0.2/30", "10.0.0.9", true},
      {"allow=", "127.0.0.1 50000 10.0.0.9 22", false},
  };
  for (const auto& [setting, login, isServed] : cases) {
    Start({.FSettings = {setting}, .FEnvironment = {{"SSH_CONNECTION", login}}});
    const std::string error = ErrorOf([&] { FComponent->Ask(TRequest("version")); });
    // A stranger gets not one byte back, not even an error.
    EXPECT_THAT(error, HasSubstr(isServed ? "no error" : "Invalid ReadInt()")) << setting;
  }
  // Nor is a stranger told that its request was malformed.
  EXPECT_THAT(ErrorOf([&] { FComponent->Send("GET / HTTP/1.0\r\n"); }), HasSubstr("Invalid ReadInt()"));

  // Only the key that this run printed serves a peer that the settings do not name, "update" included.
  const std::string jar = ReadFile(BuiltJar());
  const std::string started = FComponent->Key();
  ASSERT_THAT(started, testing::MatchesRegex("[0-9A-F]{64}"));
  FComponent->Stop();
  FComponent->Start();
  ASSERT_NE(FComponent->Key(), started);
  for (const std::string& key : {started, FComponent->Key().substr(1), std::string()}) {
    EXPECT_THAT(ErrorOf([&] { FComponent->Ask(TRequest("gettablelist").Add("Key", key)); }),
                HasSubstr("Invalid ReadInt()"));
    EXPECT_THAT(
        ErrorOf([&] { FComponent->Ask(TRequest("update").Add("content", ToBase64(jar)).Add("Key", key)); }),
        HasSubstr("Invalid ReadInt()"));
  }
  EXPECT_EQ(FComponent->Ask(TRequest("version").Add("Key", FComponent->Key())), ToHex(Md5(jar)));
  EXPECT_TRUE(ReadFile(FFolder / "coreclient.jar") == jar);
}

// Until it shows the key, a connection waits with all others on one thread, a few seconds at most, a line of
// bounded length, and only so many at once from one address. The server's requests begin with the key and
// pass them all.
TEST_F(TService, HoldsStrangersBrieflyAndFewAtOnce) {
  using namespace std::chrono_literals;
  Start({.FSettings = {"allow="}});
  const auto threads = [this] {
    return std::distance(
        std::filesystem::directory_iterator(fmt::format("/proc/{}/task", FComponent->ProcessId())),
        std::filesystem::directory_iterator());
  };
  const auto isClosed = [](TSocket& aSocket, TSocket::TTime aWithin) {
    std::array<char, 64> buffer;
    try {
      return aSocket.WaitForData(aWithin) && aSocket.Read(buffer.data(), buffer.size()) == 0;
    } catch (const ESocketError&) {
      return true;  // reset
    }
  };
  const std::string keyed = TRequest("version").KeyedLine(FComponent->Key());
  const std::string version = FComponent->Send(keyed);
  const auto before = threads();

  constexpr int kEach = 300;
  std::vector<TSocket> strangers;
  for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
    for (int each = 0; each < kEach; ++each) {
      strangers.push_back(TSocket::Connect("127.0.0.1", FComponent->Port(), 5s, {}, address));
      if (*address == '3') strangers.back().Write("{", 5s);
    }
  }
  EXPECT_EQ(FComponent->Send(keyed), version);
  EXPECT_LE(threads(), before + 4) << "not one for each of the " << strangers.size();
  // The newest of each address are still waiting; all others made room at once.
  int open = 0;
  for (TSocket& stranger : strangers) open += isClosed(stranger, 0ms) ? 0 : 1;
  EXPECT_LE(open, 2 * 16);
  EXPECT_GE(open, 1);
  for (TSocket& stranger : strangers) EXPECT_TRUE(isClosed(stranger, 10s));

  // Longer than any request before the key, and so never read whole.
  TSocket longLine = TSocket::Connect("127.0.0.1", FComponent->Port(), 5s);
  EXPECT_THAT(ErrorOf([&] { longLine.Write(std::string(std::size_t{64} << 20, 'x'), 5s); }),
              HasSubstr("Cannot write"));
  EXPECT_EQ(FComponent->Send(keyed), version);
}

TEST_F(TService, AnswersMalformedRequestsWithAnError) {
  Start();
  for (const char* line : {"\n", "GET / HTTP/1.0\r\n", "{\"Command\":[]}\n", "{\"Command\":\"version\"\n"}) {
    EXPECT_THAT(ErrorOf([&] { FComponent->Send(line); }), HasSubstr("not a JSON object")) << line;
  }
  EXPECT_EQ(Ask("reboot"), "!Unknown command \"reboot\".");
  EXPECT_EQ(Ask("PREPARE", {{"MaxRows", "many"}}), "!\"MaxRows\" is not a number.");
}

TEST_F(TService, TakesOnlyAWholeJarAsAnUpdate) {
  Start();
  const std::string jar = ReadFile(BuiltJar());
  std::string damaged = jar;
  damaged[jar.size() / 2] ^= 1;
  for (const std::string& content :
       {std::string(), std::string("***"), ToBase64(jar.substr(0, jar.size() - 30)), ToBase64(damaged)}) {
    EXPECT_THAT(Ask("update", {{"content", content}}), HasSubstr("!The new archive is not"))
        << content.size();
  }
  EXPECT_TRUE(ReadFile(FFolder / "coreclient.jar") == jar);
  EXPECT_THAT(FileNames(FFolder.Path()), testing::ElementsAre("VOC", "coreclient.jar", "data"));
}

TEST_F(TService, FinishNeverEndsAnotherJobsSelection) {
  Put("a", "1");
  Start();
  const TMembers job = {{"JobId", "1"}};
  const std::string otherJob = Ask("PREPARE", {{"JobId", "2"}});
  const std::string running = Ask("PREPARE", job);

  // Other servers on this machine, each at its own job 1: one completes, one fails, one is cancelled.
  const std::string complete = Ask("PREPARE", job);
  Read(complete);
  Ask("finish", job);
  EXPECT_THAT(Read(complete), HasSubstr("selection is not known"));
  Ask("AGG", {{"JobId", "1"}, {"Table", "F.NOPE"}});
  Ask("finish", job);
  Ask("PREPARE", job);
  Ask("finish", job);
  EXPECT_EQ(Read(running), "a|1");

  Ask("finish", {{"JobId", "2"}});
  EXPECT_THAT(Read(otherJob), HasSubstr("selection is not known"));
}

TEST_F(TService, DropsTheSelectionOfAJobThatFellSilent) {
  AddProgram("P", R"(printf '1\377a\n')");
  Start({.FSettings = {"selection.idle.seconds=1"}});
  const std::string batch = Ask("PREPARE", {{"Table", "@P"}});
  // A read would count as a sign of life, so watch the file that holds the program's output.
  EXPECT_TRUE(WaitUntil([&] {
    const std::string files =
        RunCommand({{"ls", "-l", fmt::format("/proc/{}/fd", FComponent->ProcessId())}}).FOutput;
    return ContainsText(files, "coreclient.jar") && RegExGroup(files, R"(coreclient\d+\.tmp)", 0).empty();
  }));
  EXPECT_THAT(Read(batch), HasSubstr("selection is not known"));
}

TEST_F(TService, HoldsIdsNotRecords) {
  constexpr int kRecords = 5000;
  for (int id = 0; id < kRecords; ++id)
    Put(std::to_string(id), fmt::format("{}^{}", id, std::string(10'000, 'x')));
  Start({.FSettings = {"batch.size=2"}, .FJavaOptions = {"-XX:+UseSerialGC", "-Xmx24m"}});
  const std::string batches = Ask("PREPARE", {{"Where", "B LIKE 'x...'"}, {"OrderBy", "BY-DSND A"}});
  const std::vector<std::string_view> ids = Split(batches, '\n');
  ASSERT_EQ(ids.size(), kRecords / 2U) << batches;
  EXPECT_EQ(ExtractWordAt(ids[3], 2, "#"), "6");

  Put("4999", "changed");
  remove(FFolder / "data/F.T/4998");
  EXPECT_EQ(Read(ids[0]), "4999|changed");
  rename(FFolder / "data/F.T", FFolder / "data/gone");
  EXPECT_THAT(Read(ids[1]), HasSubstr("NoSuchFileException"));
}

}  // namespace
}  // namespace dravik::test
