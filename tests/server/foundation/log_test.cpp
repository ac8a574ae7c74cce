#include <gmock/gmock.h>

#include <cstdlib>

#include "platform/ascii.h"
#include "server/foundation/foundation.h"
#include "server/foundation/sys_log.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {
thread_local int Allocations = 0;
}

// The form that does not raise is replaced too, or a sanitizer would see its own memory go to free.
void* operator new(std::size_t aSize, const std::nothrow_t&) noexcept {
  ++Allocations;
  return std::malloc(aSize);
}
void* operator new(std::size_t aSize) {
  return operator new(aSize, std::nothrow);
}
void operator delete(void* aMemory) noexcept {
  std::free(aMemory);
}
void operator delete(void* aMemory, std::size_t) noexcept {
  std::free(aMemory);
}

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

std::string LogIn(const fs::path& aFolder) {
  Logger().Flush();
  const fs::path path = aFolder / "foundation_test.log";
  return fs::exists(path) ? ReadFile(path) : "";
}

TEST(ServerLogger, WritesWhatTheLevelAllows) {
  // Level 4 adds the entry into a method and the exit from it, and 5 trace messages.
  const std::pair<int, std::string> cases[] = {{0, ""},   {-1, ""},   {9, ""},      {1, "1"},
                                               {2, "12"}, {3, "123"}, {4, "123C)"}, {5, "1234C)"}};
  for (const auto& [setting, expected] : cases) {
    const TDataFolder folder(fmt::format("LogLevel={}", setting));
    const TFoundation foundation(folder.Path());
    for (const TLogLevel level : {llNone, llError, llInfo, llDebug, llTrace, llAll}) {
      Logger().Log(level, "{}", static_cast<int>(level));
      Logger().Log(level, "#");
    }
    { const TLoggedCall call("C"); }
    const std::string log = LogIn(folder.LogDir());
    std::string written;
    for (const std::string_view line : Split(Trim(log), '\n')) written += line.back();
    EXPECT_EQ(written, expected) << "LogLevel=" << setting;
  }
}

TEST(ServerLogger, SpendsNothingOnAMessageBelowTheLevel) {
  const TDataFolder folder("LogLevel=2");
  const TFoundation foundation(folder.Path());
  const std::string text(1000, 'x');
  const auto allocationsAt = [&](TLogLevel level) {
    const int before = Allocations;
    Logger().Log(level, "{}", text);
    return Allocations - before;
  };
  EXPECT_EQ(allocationsAt(llDebug), 0);
  EXPECT_GT(allocationsAt(llInfo), 0);
}

TEST(ServerLogger, FollowsTheConfiguration) {
  const TDataFolder folder("LogLevel=2");
  const TFoundation foundation(folder.Path());
  folder.Write("config.ini", "LogLevel=3\nLogDir=new/logs");
  ASSERT_TRUE(WaitUntil([&] { return Logger().Folder() == folder / "new/logs"; }));
  Logger().Log(llDebug, "100% {plain}");
  EXPECT_THAT(LogIn(folder.LogDir()),
              testing::ContainsRegex("config.ini updated.\n.*Load server configuration.\n"));
  EXPECT_THAT(LogIn(folder / "new/logs"), testing::EndsWith("100% {plain}\n"));
}

TEST(LogFile, DeletesOnlyItsOwnOldFiles) {
  const TTempFolder folder;
  const auto write = [&](const char* name, int age) {
    fs::last_write_time(folder.Write(name, "text"),
                        fs::file_time_type::clock::now() - std::chrono::days(age));
  };
  for (const char* name : {"p.2020-01-01.log", "p.log", "p.notes.log", "q.2020-01-01.log", "p"})
    write(name, 8);
  write("p.2020-01-02.log", 6);
  TLogFile(folder.Path(), "p").Write(llInfo, "new");
  EXPECT_THAT(FileNames(folder.Path()),
              ElementsAre("p", "p.2020-01-02.log", "p.log", "p.notes.log", "q.2020-01-01.log"));
  EXPECT_THAT(ReadFile(folder / "p.log"), testing::Not(testing::HasSubstr("text")));
}

// Each try looks through the folder, under the log's lock, so a log that cannot be written is tried once a
// minute and not at each entry, and it says so once.
TEST(LogFile, RaisesNothingWhileItCannotBeOpenedSaysSoOnceAndTriesAgainAMinuteLater) {
  const TTempFolder folder;
  const fs::path obstacle = folder.Write("logs", "");
  auto now = std::chrono::steady_clock::now();
  TLogFile log(obstacle, "p", false, [&] { return now; });
  testing::internal::CaptureStderr();
  log.Write(llError, "lost");
  fs::remove(obstacle);
  now += std::chrono::seconds(59);
  log.Write(llError, "lost too");
  EXPECT_FALSE(fs::exists(obstacle));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_THAT(said,
              testing::MatchesRegex("There is no log in \".*/logs\": .*(exists|directory).* It is tried "
                                    "again each minute.\n"));

  now += std::chrono::seconds(1);
  log.Write(llError, "kept");
  EXPECT_THAT(ReadFile(folder / "logs/p.log"), testing::EndsWith("kept\n"));
}

class SysLog : public testing::Test {
 protected:
  TDataFolder FFolder;
  TFoundation FFoundation{FFolder.Path()};
  TSysLogFile FTrace;
};

TEST_F(SysLog, KeepsEveryMarkerOfManyThreads) {
  FTrace.Init("trace");
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 8; ++thread) {
      threads.emplace_back([&, thread] {
        for (int marker = 0; marker < 25; ++marker) FTrace.Save(fmt::format("{} {}", thread, marker));
      });
    }
  }
  for (int each = 0; each < 200; ++each)
    EXPECT_TRUE(FTrace.Contains(fmt::format("{} {}", each / 25, each % 25)));
  EXPECT_FALSE(FTrace.Contains("1"));
  FTrace.Clear().Save("a").Save("a").Init("").Save("b");
  EXPECT_EQ(ReadFile(FFolder.LogDir() / "trace"), "/a//a/");
}

TEST_F(SysLog, TouchesNothingButTraceFiles) {
  const std::pair<std::string, std::string> files[] = {
      {"logs/program", "\177ELF"}, {"logs/a.log", "/bin/\n"}, {"logs/empty", ""}, {"outside", "/a/"}};
  for (const auto& [name, content] : files) FFolder.Write(name, content);
  fs::create_symlink(FFolder / "outside", FFolder.LogDir() / "link");
  fs::create_symlink(FFolder / "made", FFolder.LogDir() / "dangling");
  for (const char* name :
       {"program", "a.log", "empty", "link", "dangling", "../outside", "..", "c:x", "a\\b"}) {
    FTrace.Init(name).Save("marker").Clear().Save("marker");
  }
  for (const auto& [name, content] : files) EXPECT_EQ(ReadFile(FFolder / name), content);
  EXPECT_THAT(FileNames(FFolder.LogDir()), ElementsAre("a.log", "dangling", "empty", "link", "program"));
  EXPECT_FALSE(fs::exists(FFolder / "made"));
}

}  // namespace
}  // namespace dravik::test
