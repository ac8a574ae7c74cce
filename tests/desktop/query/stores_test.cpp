#include <gmock/gmock.h>

#include "desktop/query/catalog/database_list.h"
#include "desktop/query/repository/query_repository.h"
#include "desktop/query/repository/workspace.h"
#include "platform/files.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

const std::string kDatabasesKey = sizeof(void*) == 8 ? "Databases x86_64" : "Databases x86_32";

TEST(DatabaseList, KeepsEverySettingAndNoClearPassword) {
  const TDatabaseSettings settings{
      "a\\b/c",     "Main = ledger",
      "SQL Server", {R"(Extended Properties="DSN=x;PWD={s3;cret}")", ilSerializable, cmRead},
      clUseClient,  true,
      true,         true};
  TQXDBDatabaseList().Add(settings);
  EXPECT_THAT(TDatabaseStore().Load(), ElementsAre(settings));

  const TUserSettings stored(kDatabasesKey);
  EXPECT_THAT(ReadFile(stored.Path()), testing::Not(HasSubstr("cret")));
  EXPECT_EQ(stored.Read().OpenKey("a\\b/c").Value("KeepConnectionAlive"), "-1");
  const auto keyFile = UserSettingsFolder() / "rowscout.key";
  EXPECT_EQ(status(keyFile).permissions(), std::filesystem::perms(kPrivateMode));

  remove(keyFile);
  EXPECT_EQ(TDatabaseStore().Load().at(0).FConnect.FConnectionString, R"(Extended Properties="DSN=x;PWD=")");
}

TEST(DatabaseList, EncryptsBracesThatHoldAPassword) {
  const TDatabaseSettings settings{.FName = "a", .FConnect = {"Extended Properties={DSN=x;PWD=secret}"}};
  TQXDBDatabaseList().Add(settings);
  EXPECT_THAT(ReadFile(TUserSettings(kDatabasesKey).Path()), testing::Not(HasSubstr("secret")));
  EXPECT_THAT(TDatabaseStore().Load(), ElementsAre(settings));
}

TEST(DatabaseList, ReadsMissingAndOddValuesAsDefaults) {
  TUserSettings(kDatabasesKey).Update([](TSettingsKey& root) {
    root.OpenKey("Bare").SetValue("IsolationLevel", "serializable");
    root.OpenKey("Bare").SetValue("RunAsync", "TRUE");
  });
  EXPECT_THAT(TDatabaseStore().Load(),
              ElementsAre(TDatabaseSettings{
                  .FName = "Bare", .FDatabaseClass = "", .FKeepConnectionAlive = false, .FRunAsync = true}));
}

TEST(DatabaseList, NeverLetsOneDatabaseReplaceAnother) {
  TQXDBDatabaseList list;
  const TDatabasePtr upper = list.Add({"BANK", "upper"});
  const TDatabasePtr lower = list.Add({"bank", "lower"});
  EXPECT_EQ(ErrorOf([&] { list.Add({""}); }), "Exception: Invalid database name");
  EXPECT_EQ(ErrorOf([&] { list.Add({"bank"}); }), "Exception: Database with such name already exists");
  EXPECT_EQ(ErrorOf([&] { list.Modify(upper, {"bank"}); }),
            "Exception: Database with such name already exists");
  EXPECT_THAT(TDatabaseStore().Load(), UnorderedElementsAre(upper->Settings(), lower->Settings()));

  list.Modify(lower, {"Renamed", "lower"});
  list.Remove(upper);
  EXPECT_THAT(TDatabaseStore().Load(), ElementsAre(TDatabaseSettings{"Renamed", "lower"}));
  EXPECT_THAT(ErrorOf([&] { list.Remove(upper); }), HasSubstr("Error deleting " + kDatabasesKey + "\\BANK"));
}

TEST(QueryRepository, ReadsScriptsAndNamesBackExactly) {
  const TQueryRepository repository;
  TQXQueryParameter query{0,   "a~b/c\\d", "select 1\r\n \r\n\r\n\n~ \\ ü\n", "Bank", 0.1, 1 / 3.0,
                          0.9, dkBinary,   {5, 6, 7, clUseServer, ctKeyset}};
  const int folder = repository.AddFolder(0, "Reports");
  query.FID = repository.AddQuery(folder, query);
  EXPECT_EQ(repository.ReadQuery(query.FID), query);

  const TUserSettings settings(kMainKey);
  EXPECT_EQ(settings.Read().OpenKey("Scripts").OpenKey("0001~a~b/c\\d").Value("CURSOR_TYPE"), "ctKeyset");
  settings.Update([](TSettingsKey& root) {
    SaveItemValues(root.OpenKey("Scripts").OpenKey("0000~Bare"), 9, 0, itQuery);
  });
  EXPECT_EQ(repository.ReadQuery(9),
            (TQXQueryParameter{.FID = 9, .FName = "Bare", .FOptions = {0, 0, 1, clUseServer, ctStatic}}));
}

TEST(QueryRepository, RefusesClashesAndDeletesWholeFolders) {
  const TQueryRepository repository;
  const int outer = repository.AddFolder(0, "Outer");
  const int inner = repository.AddFolder(outer, "Inner");
  const int deep = repository.AddQuery(inner, {.FName = "Q"});
  const int kept = repository.AddQuery(0, {.FName = "Q", .FScript = "kept"});

  EXPECT_EQ(ErrorOf([&] { repository.AddFolder(0, "q"); }), "Exception: Item with such name already exists.");
  EXPECT_EQ(ErrorOf([&] {
              repository.SaveQuery({kept, "Outer", "changed"});
            }),
            "Exception: Item \"Outer\" already exists");
  repository.Rename(kept, "q");
  repository.Rename(outer, "Moved");

  EXPECT_THAT(repository.Delete(outer), UnorderedElementsAre(outer, inner, deep));
  EXPECT_THAT(repository.Items(), ElementsAre(testing::Field(&TRepositoryItem::FName, "q")));
  EXPECT_EQ(repository.ReadQuery(kept).FScript, "kept");
}

TEST(Workspace, ReplacesTheSnapshotsAndKeepsTheirOrder) {
  EXPECT_EQ(LoadWorkspace(), TWorkspace());
  TWorkspace workspace{wsNormal, 1, -2, 300, 400, 0.25, {10, 20, 30}};
  for (int i = 12; i > 0; --i)
    workspace.FPages.push_back({.FName = std::to_string(i), .FModified = i % 2 == 0});
  SaveWorkspace(workspace);
  workspace.FPages.erase(workspace.FPages.begin());
  workspace.FActiveTabId = workspace.FPages[3].FID;
  SaveWorkspace(workspace);
  EXPECT_EQ(LoadWorkspace(), workspace);
}

}  // namespace
}  // namespace dravik::test
