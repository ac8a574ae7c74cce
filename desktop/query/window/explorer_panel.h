#pragma once

#include <QWidget>

#include "desktop/query/explorer/db_tree_view.h"

namespace dravik {

// The tab "Database Explorer": the explorer with its breadcrumb and the actions on databases.
class TExplorerPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit TExplorerPanel(TQXDBDatabaseList& aDatabases, QWidget* aParent = nullptr);

  TQXDBTreeView& Tree() const { return *FTree; }

 private:
  void AddDatabase();
  void EditDatabase();
  void DeleteDatabase();
  void RunOdbcAdministrator();

  TQXDBDatabaseList& FDatabases;
  TQXDBTreeView* FTree;
};

}  // namespace dravik
