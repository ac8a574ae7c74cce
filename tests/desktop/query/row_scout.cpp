#include "tests/desktop/query/row_scout.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QPlainTextEdit>

#include "platform/files.h"
#include "platform/odbc/connection.h"
#include "tests/support/desktop/opener.h"
#include "tests/support/places.h"

namespace dravik::test {

// The driver manager keeps the first folder of drivers that it sees, which must not be one test's own.
void RowScout::SetUpTestSuite() {
  static const TTempFolder drivers;
  drivers.Write("odbcinst.ini", ReadFile(SourceFolder() / "tests/support/postgres/odbcinst.ini"));
  qputenv("ODBCSYSINI", drivers.Path().c_str());
  ASSERT_THAT(OdbcDrivers(), testing::Contains("SQLite3"));
}

void RowScout::Start(TConnector aConnector) {
  if (FWindow) Quit();
  FWindow.emplace(FDatabases.emplace(TDatabaseStore(), std::move(aConnector)));
  FWindow->setWindowState(Qt::WindowNoState);
  FWindow->resize(1400, 800);
  ShowActive(*FWindow);
}

void RowScout::Quit() {
  EXPECT_TRUE(FWindow->close());
  FWindow.reset();
  FDatabases.reset();
}

void RowScout::Register(const QString& aName, const std::string& aConnectionString,
                        const std::function<void(QWidget&)>& aMore) {
  FDialogs.Handle([&](QWidget& dialog) {
    Type(aName);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Type(QString::fromStdString(aConnectionString));
    if (aMore) aMore(dialog);
    ClickButton(dialog, "OK");
  });
  ClickButton(*FWindow, "Add Database Connection");
  ShowActive(*FWindow);
}

std::string RowScout::SqliteDatabase(const std::string& aName) const {
  return "Driver=SQLite3;Database=" + (FFolder / aName).string();
}

QModelIndex RowScout::Expand(const QString& aPath) {
  const QAbstractItemModel& model = *Explorer().model();
  QPersistentModelIndex node;
  for (const QString& name : aPath.split('/')) {
    const auto found = model.match(model.index(0, 0, node), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    if (found.isEmpty())
      throw Exception("No node \"{}\" on the way to {}.", name.toStdString(), aPath.toStdString());
    node = found.first();
    ClickRow(Explorer(), node);
    Explorer().expand(node);
    EXPECT_TRUE(PumpUntil([this] { return Explorer().IsIdle(); }));
  }
  return node;
}

QStringList RowScout::Browse(const QString& aPath) {
  const QModelIndex node = Expand(aPath);
  QStringList children;
  for (int row = 0; row < node.model()->rowCount(node); ++row) {
    const QString details = node.model()->index(row, 1, node).data().toString();
    children << node.model()->index(row, 0, node).data().toString() +
                    (details.isEmpty() ? "" : ": " + details);
  }
  return children;
}

TQXQueryPanel& RowScout::Page() const {
  if (!Pages().ActivePage()) throw Exception("No page is open.");
  return *Pages().ActivePage();
}

void RowScout::SetSql(const QString& aSql) {
  auto& editor = Child<QsciScintilla>(Page(), "sql");
  editor.selectAll();
  editor.replaceSelectedText(aSql);
  editor.setFocus();
}

QString RowScout::WaitForOutcome() {
  if (!PumpUntil([this] { return !Page().IsRunning(); })) return "still running";
  const auto& memo = Child<QPlainTextEdit>(Page());
  return memo.isVisible() ? Child<TQXHeaderBar>(Page()).Caption() + ": " + memo.toPlainText()
                          : Child<QLabel>(Page(), "recordCount").text();
}

QString RowScout::Run(const QString& aSql) {
  SetSql(aSql);
  Press(Qt::Key_E, Qt::ControlModifier);
  return WaitForOutcome();
}

std::filesystem::path RowScout::Export() {
  const TOpenerStandIn opener;
  ClickButton(Page(), "Open query in Excel");
  if (!PumpUntil([&] { return !opener.Opened().empty(); })) throw Exception("No workbook was opened.");
  const auto kept = FFolder / opener.Opened().front().filename();
  copy_file(opener.Opened().front(), kept);
  return kept;
}

}  // namespace dravik::test
