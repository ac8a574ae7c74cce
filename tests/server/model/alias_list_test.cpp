#include "server/model/alias_list.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "server/foundation/file_watch.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using TJson = nlohmann::ordered_json;

class AliasListTest : public testing::Test {
 protected:
  void Write(std::string_view aContent) { FFolder.Write("aliases.json", aContent); }
  std::string Text() const { return ReadFile(FFolder / "aliases.json"); }

  std::vector<std::string> StoredNames() const {
    std::vector<std::string> names;
    for (const TJson& entry : TJson::parse(Text())) names.push_back(entry.value("Name", ""));
    return names;
  }

  static TAlias Oracle(std::string_view aHost) { return TAlias().SetAliasType("ora").SetHost(aHost); }

  TTempFolder FFolder;
  const TOstrelTripleDES FCrypto{LoadAliasKey(FFolder.Path())};
  TCapturedLog FLog;
};

TEST_F(AliasListTest, LoadsNormalisesAndSkips) {
  Write(R"([{"Name": "my src", "Host": "h", "Type": "jbase", "Params": {"JSHELL_KEY": "$", "timeout": 5}},
            {"Name": "MY_SRC", "Host": "second", "Type": "ora"},
            {"Name": "a", "Host": "h", "Type": "foo", "Description": "Zürich \"live\""},
            {"Host": "h", "Type": "ora"}, {"Name": "b", "Type": "ora"}, {"Name": "c", "Host": "h"}, 7,
            {"Name": "e", "Host": "h", "Type": "ora"}])");
  const TAliasList list(FFolder.Path());

  EXPECT_EQ(list.ToJSON(), R"([{"Name":"A","Description":"Zürich \"live\""},{"Name":"E","Description":""},)"
                           R"({"Name":"MY_SRC","Description":""}])");
  const TAlias alias = list.Find("My Src").value();
  EXPECT_EQ(alias.GetHost(), "h");
  EXPECT_EQ(alias.GetAliasType(), "JBASE");
  EXPECT_EQ(alias.GetParams().size(), 8U);
  EXPECT_EQ(alias.GetParam("jshell_key"), "$");
  EXPECT_EQ(alias.GetParam("#START GLOBUS Y\\N"), "N");
  EXPECT_EQ(alias.GetParam("Timeout"), "5");
  EXPECT_EQ(alias.GetParam("none", "default"), "default");
  EXPECT_EQ(list.Item(2), alias);
  EXPECT_FALSE(list.Item(list.Count()));
  EXPECT_THAT(FLog.Text(),
              AllOf(HasSubstr("Alias has empty name."), HasSubstr("Alias \"B\" has empty host"),
                    HasSubstr("Alias \"C\" has empty type"),
                    HasSubstr("Alias \"MY_SRC\" is named more than once; only its first entry is served."),
                    HasSubstr("3 aliases loaded.")));
}

TEST_F(AliasListTest, PasswordsAreNeverLeftInClearAndLoseNothing) {
  const std::string password = "Пароль\t€1";
  Write(TJson::array({{{"Name", "a"}, {"Host", "h"}, {"Type", "ora"}, {"Password", password}, {"Spu", 4}},
                      {{"Name", "skipped"}, {"Password", "hunter2"}},
                      {{"Name", "old"},
                       {"Host", "h"},
                       {"Type", "ora"},
                       {"Password", FCrypto.Encrypt({"p\0\xE4\0", 4})}}})
            .dump());
  TAliasList list(FFolder.Path());
  EXPECT_THAT(Text(), AllOf(Not(HasSubstr("Пароль")), Not(HasSubstr("hunter2")), HasSubstr("Spu")));
  EXPECT_THAT(FLog.Text(), HasSubstr("Passwords encrypted."));
  EXPECT_EQ(list.Find("old")->GetPassword(), "pä");

  list.Add("a", list.Find("a")->AddParam("password", "key=phrase"));
  list.Save();
  EXPECT_EQ(TJson::parse(Text())[0], TJson({{"Name", "A"},
                                            {"Description", ""},
                                            {"Type", "ORA"},
                                            {"Host", "h"},
                                            {"User", ""},
                                            {"Password", FCrypto.Encrypt(password)},
                                            {"Params", {{"password", FCrypto.Encrypt("key=phrase")}}}}));
  EXPECT_EQ(list.Find("a")->GetPassword(), password);
  EXPECT_EQ(list.Find("a")->GetParam("Password"), "key=phrase");
  EXPECT_EQ(std::filesystem::status(FFolder / "aliases.json").permissions(), std::filesystem::perms(0600));
}

TEST_F(AliasListTest, EverySecretParameterIsStoredEncryptedOnce) {
  const std::string key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn==\n-----END OPENSSH PRIVATE KEY-----";
  const std::string file = FCrypto.Encrypt("/keys/t24.ppk");
  Write(TJson::array({{{"Name", "a"},
                       {"Host", "h"},
                       {"Type", "jbase"},
                       {"Params", {{"password", "ABC123"}, {"PrivateKey", key}, {"timeout", "9"}}}},
                      {{"Name", "b"}, {"Host", "h"}, {"Type", "ora"}, {"Params", {{"PRIVATEKEY", file}}}}})
            .dump());
  const auto expectStored = [&] {
    const TJson stored = TJson::parse(Text());
    EXPECT_EQ(stored[0]["Params"]["password"], FCrypto.Encrypt("ABC123"));
    EXPECT_EQ(stored[0]["Params"]["PrivateKey"], FCrypto.Encrypt(key));
    EXPECT_EQ(stored[0]["Params"]["timeout"], "9");
    EXPECT_EQ(stored[1]["Params"]["PRIVATEKEY"], file);
  };
  TAliasList list(FFolder.Path());
  expectStored();
  list.Save();
  expectStored();
  const TAliasList again(FFolder.Path());
  for (const TAliasList* each : std::initializer_list<const TAliasList*>{&list, &again}) {
    EXPECT_EQ(each->Find("a")->GetParam("Password"), "ABC123");
    EXPECT_EQ(each->Find("a")->GetParam("privatekey"), key);
    EXPECT_EQ(each->Find("b")->GetParam("PrivateKey"), "/keys/t24.ppk");
  }
}

// Taken for secrets in clear, cipher texts of another key would be encrypted again, and lost.
TEST_F(AliasListTest, AKeyThatDoesNotFitChangesNothing) {
  const TOstrelTripleDES other(std::string(24, 'k'));
  const std::string fits =
      TJson::array({{{"Name", "a"}, {"Host", "h"}, {"Type", "ora"}, {"Password", "plain"}},
                    {{"Name", "b"}, {"Host", "h"}, {"Type", "ora"}}})
          .dump();
  const std::string foreign[] = {
      TJson::array({{{"Name", "a"}, {"Host", "h"}, {"Type", "ora"}, {"Password", "plain"}},
                    {{"Name", "x"}, {"Host", "h"}, {"Type", "ora"}, {"Password", other.Encrypt("pw")}}})
          .dump(),
      TJson::array({{{"Name", "x"}, {"Type", "ora"}, {"Params", {{"privateKey", other.Encrypt("key")}}}}})
          .dump(),
  };
  for (const std::string& text : foreign) {
    Write(text);
    EXPECT_THAT(ErrorOf([&] { TAliasList list(FFolder.Path()); }),
                AllOf(StartsWith("EAliasKeyMismatch: The key file \"" + (FFolder / "aliases.key").string()),
                      HasSubstr("alias \"x\"")));
    EXPECT_EQ(Text(), text);
  }

  TEventBus bus;
  TFileWatch watch(FFolder.Path(), bus);
  Write(fits);
  TAliasList list(FFolder.Path(), &watch);
  ReplaceFile(FFolder / "aliases.json", foreign[0]);  // whole, so that no reload sees it half written
  ASSERT_TRUE(WaitUntil([&] { return ContainsText(FLog.Text(), "The aliases stay as they were."); }));
  // Another machine's key beside its file counts only from the next start, and both messages say so.
  const std::string readAtStart = "The server reads aliases.key only when it starts";
  EXPECT_THAT(FLog.Text(), HasSubstr(readAtStart));
  ReplaceFile(FFolder / "aliases.key", std::string(48, 'A'));
  ASSERT_TRUE(WaitUntil([&] { return ContainsText(FLog.Text(), "aliases.key was saved. " + readAtStart); }));
  EXPECT_THAT(ErrorOf([&] { list.Edit([&] { list.Delete("a"); }); }),
              AllOf(HasSubstr("EAliasKeyMismatch"), HasSubstr(readAtStart)));
  EXPECT_TRUE(list.Find("b"));
  EXPECT_EQ(Text(), foreign[0]);
}

TEST_F(AliasListTest, AnUpdateReachesItsEntryInAnySpelling) {
  TAliasList list(FFolder.Path());
  EXPECT_THAT(FLog.Text(), HasSubstr("0 aliases loaded."));
  list.Edit([&] { list.Add("New Data Source", Oracle("old")); });
  list.Edit([&] { list.Add("New Data Source", Oracle("new")); });
  EXPECT_THAT(StoredNames(), ElementsAre("NEW_DATA_SOURCE"));
  EXPECT_EQ(list.Find("new_data source")->GetHost(), "new");
  EXPECT_EQ(list.Find("new_data source")->GetAliasType(), "ORA");
}

TEST_F(AliasListTest, AnEditKeepsWhatTheFileGainedUnnoticed) {
  TAliasList list(FFolder.Path());
  Write(R"([{"Name": "by hand", "Host": "h", "Type": "ora"}])");
  list.Edit([&] { list.Add("a", Oracle("h")); });
  EXPECT_THAT(StoredNames(), ElementsAre("A", "BY_HAND"));
}

TEST_F(AliasListTest, UnusableEntriesStayUntilTheyAreDeleted) {
  Write(R"([{"Name": "a", "Host": "1", "Type": "ora"}, {"Name": "a", "Host": "2", "Type": "ora"},
            {"Name": "draft", "Note": "ask Anna"}])");
  TAliasList list(FFolder.Path());
  list.Edit([&] { list.Add("only a name", {}); });
  EXPECT_THAT(StoredNames(), ElementsAre("A", "ONLY_A_NAME", "a", "draft"));
  EXPECT_THAT(Text(), HasSubstr("ask Anna"));
  EXPECT_EQ(list.Find("a")->GetHost(), "1");
  EXPECT_FALSE(list.Find("only a name"));

  list.Edit([&] {
    list.Add("renamed", list.FindStored("only a name").value());
    list.Delete("only a name");
    list.Delete("A");
  });
  EXPECT_THAT(StoredNames(), ElementsAre("RENAMED", "draft"));
}

TEST_F(AliasListTest, ABrokenFileChangesNothingAndIsNotOverwritten) {
  Write(R"([{"Name": "a", "Host": "h", "Type": "ora"}])");
  TAliasList list(FFolder.Path());
  for (const std::string broken : {R"([{"Name": "b", "Password": "hunter2)", R"({"Name": "b"})"}) {
    Write(broken);
    list.Reload();
    EXPECT_THAT(ErrorOf([&] { list.Edit([&] { list.Delete("a"); }); }), HasSubstr("EInvalidAliasFile"));
    EXPECT_TRUE(list.Find("a"));
    EXPECT_EQ(Text(), broken);
  }
  EXPECT_THAT(FLog.Text(), AllOf(HasSubstr("not valid JSON"), Not(HasSubstr("hunter2"))));
}

TEST_F(AliasListTest, AFailedSaveLeavesListAndFileAsTheyWere) {
  const std::string before = R"([{"Name": "a", "Host": "h", "Type": "ora"}])";
  Write(before);
  TAliasList list(FFolder.Path());
  list.Add("b", Oracle("h"));
  list.Delete("a");

  rlimit unlimited{};
  getrlimit(RLIMIT_FSIZE, &unlimited);
  const rlimit fullDisk{10, unlimited.rlim_max};
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &fullDisk);
  const std::string error = ErrorOf([&] { list.Save(); });
  setrlimit(RLIMIT_FSIZE, &unlimited);

  EXPECT_THAT(error, HasSubstr("EOSError"));
  EXPECT_EQ(list.ToJSON(), R"([{"Name":"A","Description":""}])");
  EXPECT_EQ(Text(), before);
  EXPECT_THAT(FileNames(FFolder.Path()), ElementsAre("aliases.json", "aliases.key"));
}

TEST_F(AliasListTest, FollowsTheFileAndLosesNoEditToItsReloads) {
  TEventBus bus;
  TFileWatch watch(FFolder.Path(), bus);
  TAliasList list(FFolder.Path(), &watch);
  Write(R"([{"Name": "by hand", "Host": "h", "Type": "ora"}])");
  ASSERT_TRUE(WaitUntil([&] { return list.Find("BY_HAND").has_value(); }));
  {
    std::vector<std::jthread> editors;
    for (int editor = 0; editor < 4; ++editor) {
      editors.emplace_back([&, editor] {
        for (int edit = 0; edit < 5; ++edit)
          list.Edit([&] { list.Add(fmt::format("{}-{}", editor, edit), Oracle("h")); });
      });
    }
  }
  EXPECT_EQ(StoredNames().size(), 21U);
}

}  // namespace
}  // namespace dravik::test
