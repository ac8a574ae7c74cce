#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include "desktop/controls/generic_tree.h"
#include "desktop/controls/page_control.h"
#include "desktop/query/details/details_pane.h"
#include "desktop/query/details/hex_view.h"
#include "desktop/query/page/database_box.h"
#include "desktop/query/repository/query_repository.h"
#include "platform/odbc/statement.h"
#include "tests/desktop/query/results.h"
#include "tests/desktop/query/row_scout.h"
#include "tests/support/desktop/opener.h"
#include "tests/support/postgres/postgres.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const QString kCancelled = "Error: Operation has been cancelled by the user.";
const QString kNumbers = "with recursive r(n) as (select 1 union all select n + 1 from r where n < 1500) ";

class QueryPage : public RowScout {
 protected:
  void OpenOn(const std::string& aConnectionString, bool aRunAsync = false) {
    Start();
    FDatabases->Add({.FName = "Bank", .FConnect = {aConnectionString}, .FRunAsync = aRunAsync});
    Press(Qt::Key_N, Qt::ControlModifier);
  }

  QPoint TitlePoint(int aColumn, int aX, int aY) { return {Grid().columnViewportPosition(aColumn) + aX, aY}; }
  void ClickGlyph(int aColumn) { ClickAt(*Grid().horizontalHeader(), TitlePoint(aColumn, 7, 8)); }
  void ClickFilterBar(int aColumn) {
    ClickAt(*Grid().horizontalHeader(), TitlePoint(aColumn, 15, Grid().horizontalHeader()->height() - 8));
  }

  TQXPageControl& Tabs() { return Child<TQXPageControl>(*FWindow); }
  QStringList TabCaptions() {
    QStringList captions;
    for (int index = 0; index < Tabs().count(); ++index) captions << Tabs().GetPage(index)->Caption();
    return captions;
  }
  void CloseTab() {
    ShowActive(*FWindow);
    ClickAt(*Tabs().tabBar(), Tabs().ButtonRect(Tabs().currentIndex()).center());
  }
  void RenameTab(const QString& aName) {
    FDialogs.Handle([&](QWidget&) { Type(aName + "\n"); });
    QTest::mouseDClick(Tabs().tabBar(), Qt::LeftButton, {},
                       Tabs().tabBar()->tabRect(Tabs().currentIndex()).center());
  }
  void Save() {
    ShowActive(*FWindow);
    Page().setFocus();
    Press(Qt::Key_S, Qt::ControlModifier);
  }

  TQXGenericTree& Repository() {
    auto& tree = Child<TQXGenericTree>(*FWindow);
    for (QTabWidget* tabs : FWindow->findChildren<QTabWidget*>()) {
      if (tabs->isAncestorOf(&tree)) tabs->setCurrentIndex(1);
    }
    EXPECT_TRUE(PumpUntil([&] { return tree.IsIdle(); }));
    return tree;
  }
  void ClickItem(const QString& aName) {
    ShowActive(*FWindow);
    ASSERT_TRUE(PumpUntil([&] { return Repository().GetNodeByName(aName); }));
    ClickRow(Repository(), Repository().IndexOf(Repository().GetNodeByName(aName)));
  }
  void AddItem(const QString& aButton, const QString& aName) {
    ClickButton(*Repository().parentWidget(), aButton);
    Type(aName + "\n");
    Repository();
  }
};

TEST_F(QueryPage, RunsTheSelectionAndSaysWhatHappened) {
  Start();
  ClickButton(*FWindow, "Click here or press Ctrl+N to start a new Query");
  EXPECT_EQ(Run("select 1"), "Error: Invalid database name");

  OpenOn(SqliteDatabase());
  EXPECT_EQ(Run(" \n"), "Error: There is no SQL to run.");
  EXPECT_EQ(Run("create table t (n integer)"), "Completed");
  EXPECT_EQ(Run("select * from t"), "0 records");
  EXPECT_THAT(Run("select * from missing").toStdString(), HasSubstr("no such table: missing"));
  EXPECT_EQ(Run(kNumbers + "select n from r"), "1,500 records");

  SetSql("select 'whole'\nselect 'Zürich'");
  Child<QsciScintilla>(Page(), "sql").setSelection(1, 0, 1, 15);
  ClickButton(Page(), "Execute Query");
  EXPECT_EQ(WaitForOutcome(), "1 records");
  EXPECT_THAT(RowTexts(Grid()), ElementsAre("Zürich"));

  // A selection that has been typed over is none.
  Press(Qt::Key_A, Qt::ControlModifier);
  Type("select 'typed'");
  Press(Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(WaitForOutcome(), "1 records");
  EXPECT_THAT(RowTexts(Grid()), ElementsAre("typed"));
}

TEST_F(QueryPage, KeepsItsSessionWhenItIsSaved) {
  OpenOn(SqliteDatabase());
  Run("create temp table t (n integer)");
  Save();
  ASSERT_THAT(TabCaptions(), ElementsAre("New Query"));
  EXPECT_EQ(Run("select * from t"), "0 records");
}

TEST_F(QueryPage, FollowsItsSettings) {
  OpenOn(SqliteDatabase());
  FDialogs.Handle([](QWidget& dialog) {
    Retype(Child<QLineEdit>(dialog, "Maximum Records"), "7");
    Retype(Child<QLineEdit>(dialog, "Cache Size"), "many");
    ClickButton(dialog, "Server");
    ClickButton(dialog, "OK");
  });
  ClickButton(Page(), "Settings");
  EXPECT_THAT(TabCaptions(), ElementsAre("* New Query"));
  EXPECT_EQ(Page().Query().FOptions, (TCommandOptions{0, 7, 1, clUseServer, ctUnspecified}));
  EXPECT_EQ(Run(kNumbers + "select n from r"), "7 records");
  EXPECT_FALSE(Grid().View()->Column(0).FSortable);

  Page().LoadFrom(
      {.FDatabase = "Bank", .FOptions = {.FCursorLocation = clUseServer, .FCursorType = ctOpenForwardOnly}});
  EXPECT_EQ(Run("select 1"), "Error: Unidirectional dataset cannot be displayed in Data Grid");
}

TEST_F(QueryPage, SortsFiltersAndExportsByMouse) {
  OpenOn(SqliteDatabase());
  Run("create table t (id integer, city varchar(30))");
  Run("insert into t values (2, 'Bern'), (10, 'basel'), (1, 'Zug')");
  ASSERT_EQ(Run("select * from t"), "3 records");

  for (const QStringList& order : {QStringList{"1", "2", "10"}, {"10", "2", "1"}, {"2", "10", "1"}}) {
    ClickGlyph(0);
    EXPECT_EQ(RowTexts(Grid()), order);
  }
  QTest::mouseMove(FWindow->windowHandle(),
                   Grid().horizontalHeader()->mapTo(&*FWindow, TitlePoint(1, 25, 8)));
  EXPECT_EQ(QToolTip::text(), "ftString (30)");
  QToolTip::hideText();
  ShowActive(*FWindow);

  ClickGlyph(1);
  ClickFilterBar(1);
  Type("z\n");
  EXPECT_THAT(RowTexts(Grid(), 1), ElementsAre("Zug"));
  Press(Qt::Key_Backspace);
  Type("B");
  Press(Qt::Key_Escape);
  EXPECT_TRUE(Grid().hasFocus());
  EXPECT_THAT(RowTexts(Grid(), 1), ElementsAre("basel", "Bern"));
  EXPECT_EQ(ReadWorkbook(Export(), "print(*sheet.values)"), "('id', 'city') (10, 'basel') (2, 'Bern')\n");
  {
    const TOpenerStandIn failing(TOpenerStandIn::okFails);
    ClickButton(Page(), "Open query in Excel");
    const std::string message = FDialogs.NextMessage().toStdString();
    EXPECT_THAT(message, HasSubstr("could not be opened: xdg-open: no method available"));
    const std::filesystem::path book = message.substr(message.rfind("saved as ") + 9);
    EXPECT_EQ(ReadWorkbook(book, "print(sheet.max_row)"), "3\n");
    remove(book);
  }

  ClickFilterBar(1);
  Press(Qt::Key_Up);  // from "B" to the history's empty entry
  EXPECT_EQ(Grid().model()->rowCount(), 3);
}

TEST_F(QueryPage, KeepsItsDatabaseWithinReachInANarrowWindow) {
  OpenOn(SqliteDatabase());
  FDatabases->Add({.FName = "Warehouse", .FConnect = {SqliteDatabase("warehouse.db")}});
  FWindow->resize(1024, 768);
  auto& box = Child<TDatabaseBox>(Page());
  ASSERT_TRUE(PumpUntil([&] { return box.isVisible(); }));
  Click(box);
  Press(Qt::Key_Down);
  Press(Qt::Key_Return);
  EXPECT_EQ(Page().Query().FDatabase, "Warehouse");

  // Narrower still, the first buttons wait behind one that can be seen; the box stays.
  FWindow->resize(700, 768);
  auto& more = Child<QToolButton>(Page(), "qt_toolbar_ext_button");
  ASSERT_TRUE(PumpUntil([&] { return more.isVisible(); }));
  EXPECT_TRUE(box.isVisible());
  const QImage look = more.grab().toImage();
  int darkest = 255;
  for (int y = 0; y < look.height(); ++y) {
    for (int x = 0; x < look.width(); ++x) darkest = std::min(darkest, qGray(look.pixel(x, y)));
  }
  EXPECT_LT(darkest, 128);
  QStringList offered;
  QTimer closer;  // the menu runs until it is closed
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* menu = QApplication::activePopupWidget()) {
      for (const QAction* action : menu->actions()) offered << action->text();
      menu->close();
    }
  });
  closer.start(10);
  Click(more);
  EXPECT_THAT(offered, testing::Contains("Execute Query"));
}

TEST_F(QueryPage, TurnsTheWheelByWholeNotches) {
  OpenOn(SqliteDatabase());
  Run(kNumbers + "select n from r");
  const auto turn = [this](int distance) {
    QWheelEvent event({5, 5}, {}, {}, {0, distance}, {}, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid().viewport(), &event);
    return Grid().currentIndex().row();
  };
  const int last = turn(-120);
  EXPECT_EQ(Grid().verticalScrollBar()->value(), 0);
  EXPECT_GT(last, 5);
  EXPECT_EQ(turn(-120), last + 2);
  EXPECT_EQ(turn(-60), last + 2);
  EXPECT_EQ(turn(-60), last + 4);
  EXPECT_EQ(turn(-7 * 120), last + 29);
  EXPECT_EQ(turn(-8 * 120), last + 36);
  EXPECT_EQ(turn(120), 36);
  EXPECT_EQ(turn(240), 32);
}

TEST_F(QueryPage, ShowsEachKindOfDetail) {
  const TPostgres server;
  OpenOn(server.ConnectionString());
  Run(R"(select '<row><c1>ü</c1></row>' x, '{"a": 1}'::json j, '{\rtf1 \b bold}' r, '\x89504e47'::bytea b)");
  auto& pane = Child<TDetailsPane>(Page());
  const auto caption = [&] { return Child<TQXHeaderBar>(pane).Caption(); };
  EXPECT_FALSE(pane.isVisible());

  Child<QAction>(Page(), "QUERY_DETAILS_VT").trigger();
  EXPECT_EQ(Child<QsciScintilla>(pane).text(), "<row>\n  <c1>ü</c1>\n</row>");
  EXPECT_TRUE(PumpUntil([&] { return pane.x() > Grid().x() && pane.y() == Grid().y(); }));
  ClickRow(Grid(), Grid().model()->index(0, 1));
  EXPECT_EQ(caption(), "Field [j] 8 characters");
  Press(Qt::Key_Right);
  EXPECT_TRUE(Child<QTextEdit>(pane).isVisible());
  EXPECT_EQ(Child<QTextEdit>(pane).toMarkdown().trimmed(), "**bold**");
  Press(Qt::Key_Right);
  EXPECT_EQ(Child<THexView>(pane).Line(0).simplified(), "00000000 89 50 4E 47 .PNG");

  ClickButton(Page(), "Field Details (binary mode)");
  ClickRow(Grid(), Grid().model()->index(0, 0));
  EXPECT_EQ(caption(), "Field [x] 42 bytes");
  EXPECT_TRUE(Child<THexView>(pane).Line(0).startsWith("00000000  3C00 7200"));
  ClickAt(Child<TQXHeaderBar>(pane), Child<TQXHeaderBar>(pane).ButtonRect().center());
  EXPECT_FALSE(pane.isVisible());
  EXPECT_EQ(Page().Query().FDetailsKind, dkNone);
}

TEST_F(QueryPage, CancelsItsQueryHoweverItEnds) {
  const TPostgres server;
  TOdbcConnection watcher(server.ConnectionString());
  const auto waitForSleepers = [&](std::string_view count) {
    return PumpUntil([&] {
      TOdbcStatement rows(watcher);
      rows.Execute("select count(*) from pg_stat_activity where wait_event = 'PgSleep'");
      return rows.Next() && rows.Text(0) == count;
    });
  };
  const std::function<void()> endings[] = {[&] {
                                             ClickButton(Page(), "Stop");
                                             EXPECT_EQ(WaitForOutcome(), kCancelled);
                                             EXPECT_EQ(Run("select 1"), "1 records");
                                           },
                                           [&] {
                                             FDialogs.Answer("No");
                                             CloseTab();
                                             EXPECT_THAT(TabCaptions(), IsEmpty());
                                           },
                                           [&] {
                                             FDatabases->Add({"Another"});
                                             FDatabases->Remove(FDatabases->GetDatabaseByName("Bank"));
                                             EXPECT_EQ(WaitForOutcome(), kCancelled);
                                             EXPECT_EQ(Run("select 1"), "Error: Invalid database name");
                                           },
                                           [&] { Quit(); }};
  for (const auto& ending : endings) {
    if (FWindow) Quit();
    remove_all(UserSettingsFolder());
    OpenOn(server.ConnectionString());
    SetSql("select pg_sleep(600)");
    Press(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(waitForSleepers("1"));
    EXPECT_TRUE(Tabs().ActivePage()->Working());
    ending();
    EXPECT_TRUE(waitForSleepers("0"));
  }
}

TEST_F(QueryPage, RunsAsynchronouslyAsOneTransaction) {
  const TPostgres server;
  OpenOn(server.ConnectionString(), true);
  SetSql("create table t (n int); do $$ begin raise notice 'made'; end $$");
  Child<QsciScintilla>(Page(), "sql").setSelection(0, 0, 0, 3);
  Press(Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(WaitForOutcome(), "Messages: NOTICE: made");

  EXPECT_THAT(Run("insert into t values (1); select 1; select 1 / 0").toStdString(),
              HasSubstr("division by zero"));
  EXPECT_EQ(Run("insert into t values (2); select * from t"), "1 records");
  server.Execute("select 1 / count(*) from t where n = 2");  // it is committed

  // A connection that the server has dropped is opened anew.
  Run("select pg_terminate_backend(pg_backend_pid())");
  EXPECT_EQ(Run("select * from t"), "1 records");
}

TEST_F(QueryPage, KeepsQueriesInTheRepository) {
  OpenOn(SqliteDatabase());
  AddItem("New Folder", "Reports");
  SetSql("select 1");
  RenameTab("Daily");
  Save();
  EXPECT_THAT(TabCaptions(), ElementsAre("Daily"));
  ClickItem("Daily");
  AddItem("New Query", "Audit");
  EXPECT_THAT(RowTexts(Repository()), ElementsAre("Reports", "  Audit", "  Daily"));

  ClickItem("Audit");
  Press(Qt::Key_F2);
  Type("Monthly\n");
  EXPECT_TRUE(PumpUntil([&] { return TabCaptions() == QStringList{"Daily", "Monthly"}; }));
  SetSql("select 2");
  FDialogs.Answer("Yes");
  CloseTab();

  Start();
  ClickItem("Monthly");
  Press(Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return Tabs().count() == 2; }));
  EXPECT_EQ(Page().Query().FScript, "select 2");

  ClickItem("Reports");
  FDialogs.Answer("Yes");
  Press(Qt::Key_Delete);
  EXPECT_THAT(RowTexts(Repository()), IsEmpty());
  EXPECT_THAT(TabCaptions(), ElementsAre("* Daily", "* Monthly"));
  EXPECT_THAT(TQueryRepository().Items(), IsEmpty());
}

TEST_F(QueryPage, OverwritesOnlyWhatMayBeOverwritten) {
  const TQueryRepository store;
  const int taken = store.AddQuery(0, {.FScript = "old"});
  store.AddFolder(0, "Folder");
  OpenOn(SqliteDatabase());
  SetSql("new");

  // Declining to overwrite must not lose the page that was being closed.
  FDialogs.Answer("Yes");
  FDialogs.Answer("No");
  CloseTab();
  EXPECT_THAT(FDialogs.Messages(), ElementsAre("Do you want to save the changes to New Query",
                                               "Item with such name already exists. Overwrite?"));
  EXPECT_THAT(TabCaptions(), ElementsAre("* New Query"));
  EXPECT_EQ(store.ReadQuery(taken).FScript, "old");

  FDialogs.Answer("Yes");
  Save();
  EXPECT_EQ(store.ReadQuery(taken).FScript, "new");
  EXPECT_EQ(Page().ID(), taken);

  ClickButton(Page(), "New Page");
  for (const auto& [name, refusal] : {std::pair("Folder", "Cannot overwite a folder."),
                                      std::pair("New Query", "Cannot overwite an opened item.")}) {
    RenameTab(name);
    FDialogs.Answer("Yes");
    Save();
    EXPECT_EQ(FDialogs.Messages().last(), refusal);
  }
}

TEST_F(QueryPage, ComesBackAsItWasLeft) {
  OpenOn(SqliteDatabase());
  SetSql("select 1\n \n\n");
  Child<QAction>(Page(), "QUERY_DETAILS_HZ").trigger();
  RenameTab("a~b");
  ClickButton(Page(), "New Page");
  ClickButton(Page(), "New Page");
  Tabs().setCurrentIndex(1);
  Explorer().setColumnWidth(0, 123);
  Press(Qt::Key_F11);
  EXPECT_FALSE(Explorer().isVisible());
  FDatabases->Modify(FDatabases->Databases().at(0), {"Renamed"});
  const TQXQueryParameter first = Pages().Pages().at(0)->Query();
  EXPECT_EQ(first.FDatabase, "Renamed");

  Start();
  EXPECT_THAT(TabCaptions(), ElementsAre("* a~b", "New Query", "New Query"));
  EXPECT_EQ(Tabs().currentIndex(), 1);
  EXPECT_EQ(Pages().Pages().at(0)->Query(), first);
  EXPECT_EQ(Explorer().columnWidth(0), 123);
  EXPECT_THAT(FDialogs.Messages(), IsEmpty());
}

}  // namespace
}  // namespace dravik::test
