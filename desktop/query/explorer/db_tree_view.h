#pragma once

#include <functional>

#include "desktop/controls/background_calls.h"
#include "desktop/controls/tree_view.h"
#include "desktop/query/catalog/database_list.h"
#include "desktop/query/explorer/explorer_model.h"

namespace dravik {

// The tree of the registered databases and their catalogues. A level is read, on a worker, when its node is
// first expanded.
class TQXDBTreeView final : public TQXSearchTreeView {
  Q_OBJECT

 public:
  explicit TQXDBTreeView(QWidget* aParent = nullptr);
  // Stops the loaders and waits for them.
  ~TQXDBTreeView() override;

  // A loader has failed. Unless aHandled is set, the tree shows the message.
  std::function<void(const QString& aMessage, bool& aHandled)> OnException;

  // Not owned; null detaches.
  void SetDatabases(TQXDBDatabaseList* aDatabases);
  // These raise "Database not attached" without a list.
  void LoadDatabases();
  void AddDatabase(const TDatabaseSettings& aSettings);
  void DeleteDatabase(const TDatabasePtr& aDatabase);

  TQXDBObjectType FocusedObjectType() const;
  // The database that the focused node belongs to; null without one.
  TDatabasePtr FocusedDatabase() const;

  // Whether no loader is running.
  bool IsIdle() const { return FLoaders.IsIdle(); }

 signals:
  void OnFocusChanged();

 protected:
  void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override;
  void keyPressEvent(QKeyEvent* aEvent) override;

 private:
  struct TLoad;

  TQXDBDatabaseList& Databases() const;
  void DatabaseModified(const TDatabasePtr& aDatabase);
  void DatabaseDeleted(const TDatabasePtr& aDatabase);
  void StartLoading(const QModelIndex& aIndex);
  void ShowProgress(const TLoad& aLoad, const std::string& aText);
  void FinishLoading(TLoad& aLoad, const std::exception_ptr& aError);

  TExplorerModel* FModel;
  QPointer<TQXDBDatabaseList> FDatabases;
  TBackgroundCalls FLoaders;
};

}  // namespace dravik
