#include <gmock/gmock.h>

#include <atomic>
#include <latch>
#include <thread>

#include "platform/directory_watch.h"
#include "platform/event_bus.h"
#include "platform/files.h"
#include "platform/sqlite.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

TEST(Files, ReplacingIsPrivateAndLeavesNoDraft) {
  const TTempFolder folder;
  const fs::path path = folder.Write("kept", "old");
  const std::string large(100'000, 'x');
  ReplaceFile(path, large);
  EXPECT_FALSE(CreateFileOnce(path, "other"));
  EXPECT_EQ(ReadFile(path), large);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));

  fs::create_directories(folder / "folder/inner");
  EXPECT_THROW(ReplaceFile(folder / "folder", "text"), EOSError);
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("folder", "kept"));
}

TEST(Files, ExclusiveCreationFollowsNoLink) {
  const TTempFolder folder;
  fs::create_symlink(folder / "victim", folder / "link");
  EXPECT_FALSE(TFile::CreateExclusive(folder / "link"));
  EXPECT_FALSE(fs::exists(folder / "victim"));
}

TEST(EventBus, DeliversByTypeInOrderAndLetsAHandlerEndItself) {
  TEventBus bus;
  std::string calls;
  TSubscription once;
  once = bus.Subscribe<int>([&](int) {
    once = {};
    calls += "once ";
  });
  const auto always = bus.Subscribe<int>([&](int event) { calls += std::to_string(event); });
  const auto other = bus.Subscribe<char>([&](char) { calls += "wrong"; });
  bus.Post(1);
  bus.Post(2);
  EXPECT_EQ(calls, "once 12");
}

TEST(EventBus, EndingASubscriptionWaitsForItsRunningHandler) {
  TEventBus bus;
  std::latch entered(1);
  std::atomic<bool> left = false;
  auto subscription = bus.Subscribe<int>([&](int) {
    entered.count_down();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = true;
  });
  const std::jthread poster([&] { bus.Post(1); });
  entered.wait();
  subscription = {};
  EXPECT_TRUE(left);
}

TEST(DirectoryWatch, TellsSavesFromOtherChanges) {
  const TTempFolder folder;
  folder.Write("a", "1");
  TEventBus bus;
  std::mutex mutex;
  std::vector<std::pair<std::string, TWatchAction>> changes;
  const auto subscription = bus.Subscribe<TFileChangeEvent>([&](const TFileChangeEvent& event) {
    const std::lock_guard lock(mutex);
    changes.emplace_back(event.FFileName, event.FAction);
  });
  const TDirectoryWatch watch(folder.Path(), bus);

  folder.Write("b", "2");
  fs::rename(folder / "b", folder / "a");
  fs::rename(folder / "a", folder / "c");
  fs::remove(folder / "c");
  const decltype(changes) expected = {{"b", waAdded},    {"b", waModified},   {"b", waRenamedOld},
                                      {"a", waModified}, {"a", waRenamedOld}, {"c", waRenamedNew},
                                      {"c", waRemoved}};
  EXPECT_TRUE(WaitUntil([&] {
    const std::lock_guard lock(mutex);
    return changes == expected;
  }));
  EXPECT_EQ(ErrorOf([&] { TDirectoryWatch(folder / "none", bus); }),
            "Exception: Error trying to create file handle for \"" + (folder / "none").string() +
                "\". Error code: 2");
}

TEST(Sqlite, KeepsEmptyTextFromNullAndRefusesASecondStatement) {
  auto database = TSqliteDatabase::InMemory();
  auto statement = database.Prepare("select ?, ?;");
  statement.BindText(1, {});
  ASSERT_TRUE(statement.Step());
  EXPECT_FALSE(statement.IsNull(0));
  EXPECT_TRUE(statement.IsNull(1));
  EXPECT_THROW(database.Prepare("select 1; select 2"), ESqliteError);
  EXPECT_EQ(ErrorOf([&] { database.Prepare("select abs(-9223372036854775808)").Run(); }),
            "ESqliteError: integer overflow");
}

}  // namespace
}  // namespace dravik::test
