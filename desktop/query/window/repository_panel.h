#pragma once

#include <QWidget>
#include <functional>

#include "desktop/controls/generic_tree.h"
#include "desktop/query/repository/query_repository.h"
#include "desktop/query/window/query_pages.h"

namespace dravik {

// The tab "SQL Queries": the tree of the repository, kept in step with the store and with the open pages.
class TRepositoryPanel final : public QWidget {
  Q_OBJECT

 public:
  // aNewQuery makes an empty query for the database that the user is looking at.
  TRepositoryPanel(TQueryPages& aPages, std::function<TQXQueryParameter()> aNewQuery,
                   QWidget* aParent = nullptr);
  ~TRepositoryPanel() override;

  // Into the page's own item, else into a new one where the tree's focus is. The page stays modified when the
  // user declines to overwrite; a refusal raises.
  void SavePage(TQXQueryPanel& aPage);

 private:
  QWidget* NewRepositoryToolBar();
  void UpdateActions();
  void AddItem(const QString& aName, TItemType aType);
  void OpenFocusedQuery();
  void DeleteFocusedItem();

  void ApplyUpdate(TTreeUpdateType aType, TGTNodeData& aNode, const QVariant& aNewValue);
  void ItemAdded(TGTNodeData& aNode);
  void SaveInto(int aItemID, TQXQueryPanel& aPage);
  void SaveAsNewItem(TQXQueryPanel& aPage);

  TQueryPages& FPages;
  std::function<TQXQueryParameter()> FNewQuery;
  TQueryRepository FRepository;
  TQXGenericTree* FTree;
  QAction* FNewQueryAction = nullptr;
  QAction* FNewFolder = nullptr;
  QAction* FRename = nullptr;
  QAction* FDelete = nullptr;
  QAction* FOpen = nullptr;
};

}  // namespace dravik
