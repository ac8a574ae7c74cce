#include "desktop/query/window/explorer_panel.h"

#include <QProcess>

#include "desktop/controls/messages.h"
#include "desktop/controls/panel.h"
#include "desktop/query/dialogs/connection_dialog.h"
#include "desktop/query/widgets.h"

namespace dravik {

TExplorerPanel::TExplorerPanel(TQXDBDatabaseList& aDatabases, QWidget* aParent)
    : QWidget(aParent), FDatabases(aDatabases), FTree(new TQXDBTreeView) {
  auto* breadcrumb = new TQXHeaderBar("Databases");
  FTree->SetHeaderBar(breadcrumb);
  FTree->SetDatabases(&FDatabases);

  QAction* administrator = NewAction(this, {"ODBC Data Source Administrator", {}, "ODBC_ADMIN"},
                                     [this] { RunOdbcAdministrator(); });
  QAction* add =
      NewAction(FTree, {"Add Database", "Add Database Connection", "DATABASE_ADD", {Qt::Key_Insert}},
                [this] { AddDatabase(); });
  QAction* edit =
      NewAction(FTree, {"Edit Database", "Edit Database Connection", "DATABASE_EDIT", {Qt::Key_F4}},
                [this] { EditDatabase(); });
  QAction* remove =
      NewAction(FTree, {"Delete Database", "Delete Database Connection", "DATABASE_DELETE", {Qt::Key_Delete}},
                [this] { DeleteDatabase(); });
  QAction* find = NewFindAction(FTree, "Find Database Item", "Database Items - Quick Search (Ctrl+F)");
  StackIn(
      this,
      {breadcrumb, Borderless(FTree), NewToolBar({administrator, nullptr, add, edit, remove, nullptr, find})},
      FTree);

  const auto updateActions = [=, this] {
    for (QAction* action : {edit, remove}) action->setEnabled(FTree->FocusedObjectType() == otDatabase);
  };
  connect(FTree, &TQXDBTreeView::OnFocusChanged, this, updateActions);
  updateActions();
}

void TExplorerPanel::AddDatabase() {
  TQXADOConnDlg(
      {}, [this](const TDatabaseSettings& settings) { FTree->AddDatabase(settings); }, this)
      .exec();
}

void TExplorerPanel::EditDatabase() {
  const TDatabasePtr database = FTree->FocusedDatabase();
  const auto apply = [&](const TDatabaseSettings& settings) { FDatabases.Modify(database, settings); };
  TQXADOConnDlg(database->Settings(), apply, this).exec();
}

void TExplorerPanel::DeleteDatabase() {
  const TDatabasePtr database = FTree->FocusedDatabase();
  if (ConfirmDeletion(this, QString::fromStdString(database->FName))) FTree->DeleteDatabase(database);
}

void TExplorerPanel::RunOdbcAdministrator() {
  for (const char* program :
       {"ODBCManageDataSourcesQ6", "ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4", "ODBCConfig"}) {
    if (QProcess::startDetached(program, {})) return;
  }
  ShowMessage(
      this,
      "No ODBC administrator is installed.\n\nData sources can be edited in ~/.odbc.ini and /etc/odbc.ini.");
}

}  // namespace dravik
