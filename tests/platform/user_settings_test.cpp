#include "platform/user_settings.h"

#include <gmock/gmock.h>

#include <thread>

#include "platform/files.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Key;

class UserSettings : public testing::Test {
 protected:
  TTempFolder FFolder;
  TUserSettings FSettings{"Tool", FFolder / "not yet there"};
};

TEST_F(UserSettings, NamesAndTextsReadBackExactlyFromAPrivateFile) {
  EXPECT_TRUE(FSettings.Read().Keys().empty());
  EXPECT_THAT(FileNames(FFolder.Path()), testing::IsEmpty());

  const std::string texts[] = {"",          " ",           "a\r\n \r\n\n", "~/\\..=\"[x]",
                               "nul\0nul"s, "Zürich 東京", "values",       "keys"};
  FSettings.Update([&](TSettingsKey& root) {
    for (const std::string& text : texts) root.OpenKey(text).OpenKey("below").SetValue(text, text);
    root.OpenKey("empty");
  });
  const TSettingsKey root = FSettings.Read();
  EXPECT_EQ(root.Keys().size(), std::size(texts) + 1);
  for (const std::string& text : texts) EXPECT_EQ(root.Keys().at(text).Keys().at("below").Value(text), text);
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(FSettings.Path()).permissions(), perms::owner_read | perms::owner_write);
}

TEST_F(UserSettings, KeysAreFoundAndRenamedWithoutRegardToCase) {
  TSettingsKey root;
  root.OpenKey("beta").SetValue("Name", "kept");
  root.OpenKey("Alpha");
  EXPECT_FALSE(root.RenameKey("beta", "ALPHA"));
  EXPECT_FALSE(root.RenameKey("missing", "other"));
  EXPECT_TRUE(root.RenameKey("beta", "Beta"));
  EXPECT_THAT(root.Keys(), ElementsAre(Key("Alpha"), Key("Beta")));
  EXPECT_EQ(root.FindKey("BETA")->Value("name"), "kept");
  EXPECT_TRUE(root.DeleteKey("alpha"));
  EXPECT_FALSE(root.DeleteKey("alpha"));
}

TEST_F(UserSettings, AnUpdateThatFailsLeavesTheFileAsItWas) {
  FSettings.Update([](TSettingsKey& root) { root.SetValue("a", "old"); });
  const auto update = [&](const std::function<void(TSettingsKey&)>& change) {
    return ErrorOf([&] { FSettings.Update(change); });
  };
  EXPECT_EQ(update([](TSettingsKey& root) {
              root.SetValue("a", "new");
              throw Exception("refused");
            }),
            "Exception: refused");
  EXPECT_THAT(update([](TSettingsKey& root) { root.SetValue("a", "\xff"); }), HasSubstr("not UTF-8"));
  EXPECT_EQ(FSettings.Read().Value("a"), "old");

  for (const char* damaged : {"{\"values\": {\"a\"", "[]", "{\"values\": {\"a\": 1}}"}) {
    ReplaceFile(FSettings.Path(), damaged);
    EXPECT_THAT(update([](TSettingsKey&) {}), HasSubstr("Tool.json is damaged"));
    EXPECT_EQ(ReadFile(FSettings.Path()), damaged);
  }
}

TEST_F(UserSettings, WritersAtTheSameTimeLoseNoChange) {
  std::vector<std::jthread> writers;
  for (const char* writer : {"a", "b", "c", "d"}) {
    writers.emplace_back([this, writer] {
      for (int i = 0; i < 5; ++i) {
        FSettings.Update([&](TSettingsKey& root) { root.OpenKey(writer + std::to_string(i)); });
      }
    });
  }
  writers.clear();
  EXPECT_EQ(FSettings.Read().Keys().size(), 20);
}

}  // namespace
}  // namespace dravik::test
