#include <gmock/gmock.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "desktop/admin/sources/data_sources_page.h"
#include "desktop/admin/sources/key_value_grid.h"
#include "tests/desktop/admin/scripted_service.h"
#include "tests/support/desktop/admin/operator.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

using admin::TQXKeyValueGrid;
using testing::ElementsAre;
using testing::IsEmpty;

const TDataSourceRecord kLive{.FName = "LIVE",
                              .FDescription = "books",
                              .FDSType = "TAFC",
                              .FHost = "t24",
                              .FUser = "teller",
                              .FDefaultCompany = "eu1",
                              .FCompression = true,
                              .FParameters = {"jshell_key=~ -->", "Password="},
                              .FCompanies = {"BNK=Head office", "EU1=Europe=West"}};
const TDataSourceRecord kWarehouse{
    .FName = "WAREHOUSE", .FDSType = "MSSQL", .FHost = "sql/t24", .FSchema = "dbo"};

class DataSources : public testing::Test {
 protected:
  DataSources() {
    FService.Set(&TScript::FSources, {kWarehouse, kLive});
    FPage.emplace(FService);
    FPage->resize(900, 500);
    ShowActive(*FPage);
    FUser.emplace(*FPage).Settle();
    FService.Set(&TScript::FCalls, {});
  }
  ~DataSources() override { FService.Set(&TScript::FHold, false); }

  TScriptedService FService;
  TDialogs FDialogs;
  std::optional<admin::TDataSourcesPage> FPage;
  std::optional<TOperator> FUser;
};

TEST_F(DataSources, EditingLocksTheTreeUntilItIsCancelled) {
  EXPECT_THAT(FUser->Sources(), ElementsAre("LIVE: books", "WAREHOUSE: "));
  EXPECT_THAT(FUser->Buttons(), IsEmpty());
  FUser->Select("LIVE");
  EXPECT_THAT(FUser->Buttons(), ElementsAre("Test Connection"));
  EXPECT_EQ(FUser->Field("lbDefaultCoDesc"), "Europe=West");

  const std::function<void()> edits[] = {
      [&] { FUser->Enter("edDBServerDesc", "x"); },
      [&] { FUser->Enter("edPassword", "x"); },
      [&] { FUser->Pick("cmbDefaultCompany", "BNK"); },
      [&] { FUser->Pick("cmbBackentType", "MSSQL"); },
      [&] {
        FUser->OpenTab("Parameters");
        auto& grid = Child<TQXKeyValueGrid>(*FPage);
        ClickRow(grid, grid.model()->index(0, 1));
        Type("x");  // the editor stays open
      },
  };
  for (const auto& edit : edits) {
    edit();
    EXPECT_THAT(FUser->Buttons(), ElementsAre("Apply", "Cancel"));
    FUser->Select("WAREHOUSE");
    EXPECT_EQ(FUser->Field("edDBServerName"), "LIVE");
    FUser->Push("Cancel");
    EXPECT_THAT(FUser->Buttons(), ElementsAre("Test Connection"));
    EXPECT_TRUE(FUser->Tree().hasFocus());
    EXPECT_EQ(FUser->Field("edDBServerDesc") + FUser->Field("edPassword") +
                  FUser->Field("cmbDefaultCompany") + FUser->Field("cmbBackentType"),
              "booksEU1TAFC");
  }
  EXPECT_THAT(FService.Now().FCalls, IsEmpty());
}

TEST_F(DataSources, AnUpdateKeepsWhatTheFrameHasNoFieldFor) {
  FUser->Select("WAREHOUSE");
  EXPECT_EQ(FUser->Field("edSchemaName"), "missing");
  EXPECT_THAT(ErrorOf([&] { FUser->OpenTab("Parameters"); }), testing::HasSubstr("No tab"));
  FUser->Enter("edDBServerDesc", "Zürich");
  FUser->Push("Apply");
  TDataSourceRecord expected = kWarehouse;
  expected.FDescription = "Zürich";
  EXPECT_EQ(FService.Now().FLastUpdate, expected);
  EXPECT_THAT(FUser->Sources(), ElementsAre("LIVE: books", "WAREHOUSE: Zürich"));

  FUser->Select("LIVE");
  FUser->Pick("cmbBackentType", "");
  EXPECT_EQ(FUser->Field("edHost"), "missing");
  FUser->Push("Apply");
  expected = kLive;
  expected.FDSType = "";
  expected.FDefaultCompany = "EU1";
  EXPECT_EQ(FService.Now().FLastUpdate, expected);
}

TEST_F(DataSources, AnotherBackEndShowsTheSameLoginAndItsOwnFieldsInTabOrder) {
  FUser->Select("LIVE");
  FUser->Pick("cmbBackentType", "ORACLE");
  EXPECT_EQ(FUser->Field("edHost") + " " + FUser->Field("edUsername"), "t24 teller");

  QStringList stops;
  for (int i = 0; i < 8; ++i) {
    Press(Qt::Key_Tab);
    const QWidget* focused = QApplication::focusWidget();
    stops << (qobject_cast<const QPushButton*>(focused) ? focused->property("text").toString()
                                                        : focused->objectName());
    if (stops.back() == "edSchemaName") Type("T24");
    if (stops.back() == "cbCompression") Press(Qt::Key_Space);
  }
  EXPECT_THAT(stops, ElementsAre("cmbDefaultCompany", "qt_tabwidget_tabbar", "edHost", "edUsername",
                                 "edPassword", "edSchemaName", "cbCompression", "Apply"));
  FUser->Push("Apply");
  const TDataSourceRecord sent = FService.Now().FLastUpdate;
  EXPECT_EQ(sent.FDSType + " " + sent.FSchema, "ORACLE T24");
  EXPECT_FALSE(sent.FCompression);
}

TEST_F(DataSources, ParametersAreEditedInTheGridWhosePageIsRemembered) {
  FUser->Select("LIVE");
  FUser->OpenTab("Parameters");
  FUser->Select("WAREHOUSE");
  FUser->Select("LIVE");
  auto& grid = Child<TQXKeyValueGrid>(*FPage);
  ASSERT_TRUE(grid.isVisible());
  ClickRow(grid, grid.model()->index(1, 0));
  Type("s3cret\n");
  ClickRow(grid, grid.model()->index(0, 1));
  Type("$");
  FUser->Push("Apply");  // with the editor still open
  EXPECT_THAT(FService.Now().FLastUpdate.FParameters, ElementsAre("jshell_key=$", "Password=s3cret"));
}

TEST_F(DataSources, NothingIsSentForANameThatIsGivenUpUnchangedOrNotConfirmed) {
  FUser->Choose({}, "Add Data Source");
  EXPECT_THAT(FUser->Buttons(), IsEmpty());
  Press(Qt::Key_Escape);
  FUser->Rename("LIVE", "LIVE");
  FUser->Rename("LIVE", "live");
  FDialogs.Answer("No");
  FUser->Choose("LIVE", "Delete Data Source");
  EXPECT_EQ(FDialogs.NextMessage(), "Do you really want to delete <LIVE>?");
  FUser->Settle();
  EXPECT_THAT(FUser->Sources(), ElementsAre("LIVE: books", "WAREHOUSE: "));
  EXPECT_THAT(FService.Now().FCalls, IsEmpty());
}

TEST_F(DataSources, KeysTypedAfterAClickOnTheSelectedSourceSearchAndRenameNothing) {
  TQXGenericTree& tree = FUser->Tree();
  FUser->Select("LIVE");
  ClickRow(tree, tree.IndexOf(tree.GetNodeByName("LIVE")));  // on the name, which is selected
  Type("li");
  const std::chrono::milliseconds lateEdit(3 * QApplication::doubleClickInterval());
  EXPECT_FALSE(PumpUntil([&] { return tree.IsEditing(); }, lateEdit));
  EXPECT_EQ(Child<QLineEdit>(tree).text(), "li");
  Type("ve\n");
  Click(Child<QLineEdit>(*FPage, "edDBServerDesc"));
  FUser->Settle();
  EXPECT_THAT(FUser->Sources(), ElementsAre("LIVE: books", "WAREHOUSE: "));
  EXPECT_THAT(FService.Now().FCalls, IsEmpty());

  tree.setFocus();
  Press(Qt::Key_F2);
  EXPECT_TRUE(tree.IsEditing());
  Press(Qt::Key_Escape);
}

TEST_F(DataSources, ARefusedChangeLeavesTheServersRecordOnBothSides) {
  FUser->Select("LIVE");
  FUser->Enter("edDBServerDesc", "mine");
  TDataSourceRecord changed = kLive;
  changed.FDescription = "theirs";
  FService.Set(&TScript::FSources, {kWarehouse, changed});
  FUser->Push("Apply");
  FUser->Settle();
  EXPECT_EQ(FDialogs.NextMessage(),
            "Datasource \"LIVE\" was changed on the server meanwhile. Enter your changes again.");
  EXPECT_THAT(FUser->Sources(), ElementsAre("LIVE: theirs", "WAREHOUSE: "));
  EXPECT_EQ(FUser->Field("edDBServerDesc"), "theirs");

  FUser->Enter("edDBServerDesc", "mine");
  FService.Set(&TScript::FSources, {kWarehouse});
  FUser->Push("Apply");
  FUser->Settle();
  EXPECT_EQ(FDialogs.NextMessage(), "Datasource \"LIVE\" was deleted on the server meanwhile.");
  EXPECT_THAT(FUser->Sources(), ElementsAre("WAREHOUSE: "));
  EXPECT_EQ(FUser->Field("edDBServerName"), "WAREHOUSE");
  EXPECT_THAT(FService.Now().FCalls, testing::Not(testing::Contains("update LIVE")));
}

// Deleted on the server meanwhile, a source is dropped by whatever the server refuses for it, and the refusal
// says why; the others show the server's records too.
TEST_F(DataSources, ARefusalShowsWhatTheServerHoldsNow) {
  TDataSourceRecord live = kLive;
  live.FDescription = "changed there";
  for (const char* operation : {"Delete Data Source", "Rename", "Test Connection"}) {
    FService.Set(&TScript::FSources, {kWarehouse, kLive});
    FPage->FocusTree();
    FUser->Tree().LoadItems({}, false);
    FUser->Settle();
    FUser->Select("WAREHOUSE");
    FService.Set(&TScript::FSources, {live});
    if (operation == std::string_view("Rename")) {
      FUser->Rename("WAREHOUSE", "STORE");
    } else {
      if (operation == std::string_view("Delete Data Source")) FDialogs.Answer("Yes");
      FUser->Choose("WAREHOUSE", operation);
      if (operation == std::string_view("Delete Data Source")) FDialogs.NextMessage();
    }
    FUser->Settle();
    EXPECT_THAT(FDialogs.NextMessage().toStdString(), testing::EndsWith("\"WAREHOUSE\" not found."))
        << operation;
    EXPECT_THAT(FUser->Sources(), ElementsAre("LIVE: changed there")) << operation;
    EXPECT_EQ(FUser->Field("edDBServerDesc"), "changed there") << operation;
  }
}

// The start of a text names the thing; a field too short for the text shows that part.
TEST_F(DataSources, ATextLongerThanItsFieldShowsItsStart) {
  const std::string longText(200, 'W');
  FService.Set(&TScript::FSources, {{.FName = "AUDIT_" + longText,
                                     .FDescription = "audit " + longText,
                                     .FDSType = "ORACLE",
                                     .FHost = "db.example:1521/" + longText,
                                     .FUser = "auditor_" + longText,
                                     .FSchema = "T24_" + longText}});
  FUser->Tree().LoadItems({}, false);
  FUser->Settle();
  FUser->Select(QString::fromStdString("AUDIT_" + longText));
  for (const char* name : {"edDBServerName", "edDBServerDesc", "edHost", "edUsername", "edSchemaName"}) {
    const auto& edit = Child<QLineEdit>(*FPage, name);
    EXPECT_GT(edit.text().size(), 200) << name;
    EXPECT_EQ(edit.cursorPosition(), 0) << name;
  }
}

TEST_F(DataSources, ATestLocksBothSidesUntilItsMessage) {
  FService.Set(&TScript::FHold, true);
  FUser->Choose("LIVE", "Test Connection");
  EXPECT_FALSE(FUser->Tree().isEnabled());
  EXPECT_THAT(FUser->Buttons(), IsEmpty());
  FService.Set(&TScript::FHold, false);
  EXPECT_EQ(FDialogs.NextMessage(), "Connected successfully.");
  EXPECT_TRUE(FUser->Tree().isEnabled());
  EXPECT_THAT(FUser->Buttons(), ElementsAre("Test Connection"));
}

TEST_F(DataSources, ALateAnswerLeavesTheSourceThatIsBeingEditedAlone) {
  for (const bool fails : {false, true}) {
    FService.Set(&TScript::FHold, true);
    FUser->Choose({}, "Add Data Source");
    Type(fails ? "BAD\n" : "GOOD\n");
    FUser->Select("WAREHOUSE");
    FUser->Enter("edHost", "typed meanwhile");
    if (fails) FService.Set(&TScript::FFailure, ERestError(500, "Disk full"));
    FService.Set(&TScript::FHold, false);
    FUser->Settle();
    EXPECT_EQ(FUser->Field("edDBServerName") + " " + FUser->Field("edHost"), "WAREHOUSE typed meanwhile");
    EXPECT_FALSE(FUser->Tree().isEnabled());
    FUser->Push("Cancel");
  }
  EXPECT_THAT(FDialogs.Messages(), ElementsAre("Disk full"));
  EXPECT_THAT(FUser->Sources(), ElementsAre("GOOD: ", "LIVE: books", "WAREHOUSE: "));
}

// A refusal elsewhere takes in the server's records while the operator types; the change typed on the record
// as it was must still be refused, or it would undo what another operator changed meanwhile.
TEST_F(DataSources, ChangesTypedBeforeAReloadAreRefusedIfTheServerChangedTheirSource) {
  FService.Set(&TScript::FHold, true);
  FUser->Choose({}, "Add Data Source");
  Type("TAKEN\n");
  FUser->Select("LIVE");
  FUser->Enter("edDBServerDesc", "mine");
  TDataSourceRecord changed = kLive;
  changed.FHost = "moved there";
  FService.Set(&TScript::FSources, {kWarehouse, changed, {.FName = "TAKEN"}});
  FService.Set(&TScript::FHold, false);
  FUser->Settle();
  EXPECT_EQ(FDialogs.NextMessage(), "Datasource \"TAKEN\" already exists");
  EXPECT_EQ(FUser->Field("edDBServerDesc") + " " + FUser->Field("edHost"), "mine t24");

  FUser->Push("Apply");
  FUser->Settle();
  EXPECT_EQ(FDialogs.NextMessage(),
            "Datasource \"LIVE\" was changed on the server meanwhile. Enter your changes again.");
  EXPECT_THAT(FService.Now().FCalls, testing::Not(testing::Contains("update LIVE")));
  EXPECT_EQ(FUser->Field("edDBServerDesc") + " " + FUser->Field("edHost"), "books moved there");
}

TEST_F(DataSources, ChangesGoWithTheirSourceAndAreNeverOfferedToTheNext) {
  FUser->Select("LIVE");
  FUser->Enter("edHost", "for LIVE only");
  FUser->Tree().DeleteItem(FUser->Tree().FocusedNode());
  FUser->Settle();
  EXPECT_EQ(FUser->Field("edDBServerName") + " " + FUser->Field("edHost"), "WAREHOUSE sql/t24");
  EXPECT_THAT(FUser->Buttons(), ElementsAre("Test Connection"));
}

class KeyValueGrid : public testing::Test {
 protected:
  KeyValueGrid() {
    QObject::connect(&FGrid, &TQXKeyValueGrid::OnChangeValue, [this] { ++FChanges; });
    FGrid.resize(400, 300);
    ShowActive(FGrid);
  }
  std::vector<std::string> Saved() const {
    std::vector<std::string> values;
    FGrid.SaveTo(values);
    return values;
  }

  int FChanges = 0;
  TQXKeyValueGrid FGrid;
};

TEST_F(KeyValueGrid, EditsValuesOnlyAndMasksSecrets) {
  FGrid.LoadFrom({"privatekey=KEY", "B=x=y", "Password=s3cret", "a=1"});
  EXPECT_THAT(RowTexts(FGrid), ElementsAre("a", "B", "Password", "privatekey"));
  EXPECT_THAT(RowTexts(FGrid, 1), ElementsAre("1", "x=y", "********", "********"));

  ClickRow(FGrid, FGrid.model()->index(2, 0));
  EXPECT_EQ(Child<QLineEdit>(FGrid).displayText(), "******");
  Press(Qt::Key_Return);
  EXPECT_EQ(FChanges, 0);
  ClickRow(FGrid, FGrid.model()->index(0, 0));
  Press(Qt::Key_Backspace);
  Press(Qt::Key_Return);
  EXPECT_EQ(FChanges, 1);
  EXPECT_THAT(Saved(), ElementsAre("a=", "B=x=y", "Password=s3cret", "privatekey=KEY"));
}

TEST_F(KeyValueGrid, AddsAndDeletesAroundTheFocusedRow) {
  FGrid.LoadFrom({"c=3", "a=1"});
  FGrid.AddKey("b", "2");
  EXPECT_EQ(FGrid.currentIndex().row(), 1);
  FGrid.SetSorted(false);
  FGrid.AddKey("z", "9");
  EXPECT_THAT(Saved(), ElementsAre("a=1", "z=9", "b=2", "c=3"));

  FGrid.DelKey(FGrid.model()->index(FGrid.IndexOfName("C"), 0));
  EXPECT_EQ(FGrid.currentIndex().row(), 2);
  FGrid.DelKey({});
  FGrid.FocusByIndex(7);
  FGrid.AddKey("d", "4");
  EXPECT_THAT(Saved(), ElementsAre("a=1", "z=9", "b=2", "d=4"));
  EXPECT_EQ(FGrid.IndexOfName("c"), -1);
  EXPECT_EQ(FChanges, 4);
}

}  // namespace
}  // namespace dravik::test
