#include <gmock/gmock.h>

#include <unistd.h>

#include <atomic>
#include <set>

#include "platform/ascii.h"
#include "server/foundation/foundation.h"
#include "tests/support/captured_log.h"
#include "tests/support/child_process.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(Config, ReadsLinesAsTheyStandInAnyEncoding) {
  const TTempFolder folder;
  TEventBus bus;
  const std::pair<std::string, const char*> cases[] = {{"port=1\r\nPort=2\r\n", "1"},
                                                       {"Port =1\nPort\nPort= a=b ", " a=b "},
                                                       {"\xEF\xBB\xBFPort=é", "é"},
                                                       {"Port=\xE9", "é"},
                                                       {"\xFF\xFEP\0o\0r\0t\0=\0\xE9\0"s, "é"},
                                                       {"\xFE\xFF\0P\0o\0r\0t\0=\0\xE9"s, "é"},
                                                       {"", ""}};
  for (const auto& [content, expected] : cases) {
    EXPECT_EQ(TIniConfig(folder.Write("config.ini", content), bus).GetString("Port"), expected) << content;
  }
  EXPECT_EQ(ErrorOf([] { TFoundation("/nowhere"); }),
            "EFileNotFoundException: Cannot load \"/nowhere/config.ini\" configuration file.");
}

TEST(Config, AppliesDefaultsBoundsAndFolderRules) {
  const TDataFolder folder(
      "MaxRAM=-5\nDefaultFieldSize=many\nDefaultMultiValueFieldSize=-3\n"
      "LogDir=a\\b\nOracleLibPath64=/opt/x\nTemp=/t");
  TFoundation foundation(folder.Path());
  const TServerConfig& config = foundation.ServerConfig();
  EXPECT_EQ(config.MaxRAM(), 500);
  EXPECT_EQ(config.DefaultFieldSize(), 35);
  EXPECT_EQ(config.DefaultMultiValueFieldSize(), 0);
  EXPECT_EQ(config.LogDir(), folder / "a/b");
  EXPECT_EQ(config.OracleLibPath64(), "/opt/x");
  EXPECT_EQ(config.TempDir().string(), "/t/");
}

TEST(Config, FollowsEveryKindOfSaveAndOutlivesAnUnreadableFile) {
  const TDataFolder folder("SPU=1");
  TFoundation foundation(folder.Path());
  const auto becomes = [&](int count) {
    return WaitUntil([&] { return foundation.ServerConfig().SPUCount() == count; });
  };
  for (int count = 2; count <= 9; ++count) {
    folder.Write("config.ini", fmt::format("SPU={}", count));
    ASSERT_TRUE(becomes(count));
  }
  ASSERT_EQ(RunCommand({{"sed", "-i", "s/9/10/", folder / "config.ini"}}).FExitCode, 0);
  EXPECT_TRUE(becomes(10));

  // A link to a folder is unreadable for root too.
  const TCapturedLog log;
  fs::create_symlink(folder.TempDir(), folder / "link");
  fs::rename(folder / "link", folder / "config.ini");
  EXPECT_TRUE(WaitUntil([&] { return ContainsText(log.Text(), "Cannot reload config.ini"); }));
  EXPECT_THROW(foundation.Config().OnFileChanged(), EOSError);
  EXPECT_EQ(foundation.ServerConfig().SPUCount(), 10);
  ReplaceFile(folder / "config.ini", "SPU=11");
  EXPECT_TRUE(becomes(11));
}

TEST(FileWatch, ReloadsOncePerSaveOfItsOwnFileAndSurvivesAThrowingSubscriber) {
  const TTempFolder folder;
  TEventBus bus;
  TFileWatch watch(folder.Path(), bus);
  std::atomic<int> reloads = 0;
  std::atomic<bool> lastSeen = false;
  const auto failing = watch.Subscribe("a.json", [] { throw Exception("broken"); });
  const auto counting = watch.Subscribe("/elsewhere/A.JSON", [&] { ++reloads; });
  const auto last = watch.Subscribe("last", [&] { lastSeen = true; });

  folder.Write("a.json", "1");
  ASSERT_TRUE(WaitUntil([&] { return reloads == 1; }));
  ASSERT_EQ(RunCommand(
                {{"sh", "-c", ": >> a.json; echo > other; mv a.json b.json; echo > last"}, {}, folder.Path()})
                .FExitCode,
            0);
  ASSERT_TRUE(WaitUntil([&] { return lastSeen.load(); }));
  EXPECT_EQ(reloads, 1);
}

TEST(TempFile, NamesFollowFromNothingBefore) {
  const TDataFolder folder;
  const TFoundation first(folder.Path());
  const TFoundation second(folder.Path());
  std::vector<TOwnedFile> files;
  std::set<std::string> starts;
  for (int round = 0; round < 100; ++round) {
    for (const TFoundation* foundation : {&first, &second}) {
      files.push_back(foundation->ServerConfig().TempFile());
      const std::string name = files.back().Path().filename().string();
      EXPECT_THAT(name, testing::MatchesRegex("temp[0-9A-F]{32}\\.tmp"));
      EXPECT_TRUE(IsResultFileName(name));
      // A clock or a counter would make neighbours begin alike.
      EXPECT_TRUE(starts.insert(name.substr(0, 12)).second) << name;
    }
  }
  EXPECT_EQ(FileNames(folder.TempDir()).size(), 200U);
  EXPECT_EQ(fs::status(files[0].Path()).permissions(), fs::perms(0600));
  files.clear();
  EXPECT_TRUE(fs::is_empty(folder.TempDir()));
  for (const char* name :
       {"temp0123456789ABCDEF0123456789ABCDEF.tmp0", "temp0123456789ABCDEF0123456789ABCDEG.tmp",
        "temp0123456789abcdef0123456789abcdef.tmp", "temp123_4.tmp", "../temp.tmp"}) {
    EXPECT_FALSE(IsResultFileName(name)) << name;
  }
}

// The server checks its result folder once; a "Temp" changed later must not receive a bank's rows.
TEST(TempFile, OnceFixedStaysInItsFolderWhateverTheSettingSays) {
  const TDataFolder folder;
  TFoundation foundation(folder.Path());
  const TServerConfig& config = foundation.ServerConfig();
  const fs::path checked = config.TempDir();
  config.FixTempDir(checked);
  const fs::path other = folder / "other";
  fs::create_directory(other);
  folder.Write("config.ini", fmt::format("Temp={}", other.string()));
  ASSERT_TRUE(WaitUntil([&] { return config.ConfiguredTempDir() == other / ""; }));
  EXPECT_EQ(config.TempDir(), checked);
  const TOwnedFile file = config.TempFile();
  EXPECT_EQ(file.Path().parent_path() / "", checked);
  EXPECT_TRUE(fs::is_empty(other));
}

TEST(TempFile, WithoutASettingLiesInTheDataFolder) {
  const TDataFolder data;
  data.Write("config.ini", "Port=1");
  const TFoundation foundation(data.Path());
  EXPECT_EQ(foundation.ServerConfig().TempDir(), data / "temp" / "");
  EXPECT_FALSE(foundation.ServerConfig().IsTempDirSet());
}

TEST(SystemMonitor, ReportsOverTheSecondsOfARun) {
  const TSystemMonitor::TSample samples[] = {{99, 9000}, {90, 8000}, {1, 5000}, {2, 3000}, {3, 2047}};
  TSystemMonitor monitor(4, [next = samples]() mutable { return *next++; });
  const auto ago = [](int seconds) { return TSystemMonitor::TClock::now() - std::chrono::seconds(seconds); };
  EXPECT_EQ(monitor.MaxMBUsed(ago(5)), 0U);
  for (std::size_t count = 0; count < std::size(samples); ++count) monitor.Refresh();
  EXPECT_EQ(monitor.Count(), 4U);
  EXPECT_EQ(monitor.MBUsed(), 1U);
  EXPECT_EQ(monitor.AvgCPUPercent(ago(0)), 3U);
  EXPECT_EQ(monitor.AvgCPUPercent(ago(2)), 2U) << "halves go to the even number";
  EXPECT_EQ(monitor.MaxMBUsed(ago(7200)), 4U);
  EXPECT_GT(TSystemMonitor().MBUsed(), 0U);
}

// The sanitizers bring allocators of their own.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(SystemMonitor, AnIdleProcessGivesFreedMemoryBack) {
  std::vector<std::string> blocks(2000, std::string(32'000, 'x'));
  // The few that stay keep the heap from shrinking by itself.
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    if (i % 100 != 99) std::string().swap(blocks[i]);
  }
  const std::uint64_t peakMB = CurrentProcessUse().FResidentKB / 1024;
  const TSystemMonitor monitor;
  EXPECT_TRUE(WaitUntil([&] { return monitor.MBUsed() + 40 < peakMB; }));
}
#endif

}  // namespace
}  // namespace dravik::test
