#pragma once

#include <QWidget>

#include "desktop/query/catalog/database_list.h"
#include "desktop/query/repository/workspace.h"

class QTabWidget;

namespace dravik {

class TExplorerPanel;
class TQueryPages;
class TQXSplitPanel;

// The main window: explorer and repository on the left, the query pages on the right. It opens as it was
// closed, unsaved changes included.
class TfmMain final : public QWidget {
  Q_OBJECT

 public:
  // Loads aDatabases, which must outlive the window. Raises when the user's settings cannot be read.
  explicit TfmMain(TQXDBDatabaseList& aDatabases);

 protected:
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  TQXQueryParameter NewQuery() const;
  void ToggleSidePanel();
  TWorkspace Workspace() const;
  void Restore(const TWorkspace& aWorkspace);

  TQXSplitPanel* FSplit;
  QTabWidget* FControlPanel;
  TExplorerPanel* FExplorer;
  TQueryPages* FPages;
};

}  // namespace dravik
