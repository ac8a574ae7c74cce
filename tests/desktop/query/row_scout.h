#pragma once

#include <gmock/gmock.h>

#include <QUrl>
#include <optional>

#include "desktop/query/explorer/db_tree_view.h"
#include "desktop/query/grid/db_grid.h"
#include "desktop/query/window/main_window.h"
#include "desktop/query/window/query_pages.h"
#include "tests/support/desktop/widgets.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

// The whole program in its main window, driven as a user drives it.
class RowScout : public testing::Test {
 protected:
  static void SetUpTestSuite();

  // Closes the window first when it is open.
  void Start(TConnector aConnector = ConnectThroughOdbc);
  void Quit();

  // Through the connection dialog; aMore sets what else the dialog is to say.
  void Register(const QString& aName, const std::string& aConnectionString,
                const std::function<void(QWidget&)>& aMore = {});
  std::string SqliteDatabase(const std::string& aName = "bank.db") const;

  TQXDBTreeView& Explorer() const { return Child<TQXDBTreeView>(*FWindow); }
  // Expands each node of a path such as "Bank/Tables", waiting for its loader, and leaves the last one
  // focused.
  QModelIndex Expand(const QString& aPath);
  // After that, its children as "name" or "name: details".
  QStringList Browse(const QString& aPath);

  TQueryPages& Pages() const { return Child<TQueryPages>(*FWindow); }
  TQXQueryPanel& Page() const;
  TQXDBGrid& Grid() const { return Child<TQXDBGrid>(Page()); }
  void SetSql(const QString& aSql);
  QString WaitForOutcome();
  // The outcome is the message under its caption, when one is shown, else the record count.
  QString Run(const QString& aSql);
  // The workbook that the desktop was asked to open.
  std::filesystem::path Export();

  TTempFolder FFolder;
  TDialogs FDialogs;
  std::optional<TQXDBDatabaseList> FDatabases;
  std::optional<TfmMain> FWindow;
};

}  // namespace dravik::test
