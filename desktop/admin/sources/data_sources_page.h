#pragma once

#include <QWidget>

#include "desktop/admin/sources/data_source_store.h"
#include "desktop/controls/generic_tree.h"

namespace dravik::admin {

class TDBServerProperties;

// The page "Data Sources": the server's sources in a tree, beside the properties of the focused one.
// The two lock each other: editing disables the tree until it is applied or cancelled, and an operation on
// the focused source disables the properties until it has ended.
class TDataSourcesPage final : public QWidget {
  Q_OBJECT

 public:
  // Starts loading. aService must outlive the page.
  explicit TDataSourcesPage(IDrvAdminService& aService);
  ~TDataSourcesPage() override;

  void FocusTree();

 private:
  void SetUpTree();
  QWidget* CreateToolBar();
  QAction* NewAction(const QString& aText, const QString& aIconName, void (TDataSourcesPage::*aHandler)());

  void AddDataSource();
  void DeleteDataSource();
  void RenameDataSource();
  void TestConnection();
  void ApplyChanges();
  void CancelChanges();

  // These two run on the tree's threads and use the store only.
  void LoadRows(TGTDataSet& aDataSet);
  void CallServer(TTreeUpdateType aType, const TGTNodeData& aNode, QVariant& aValue);

  void ShowOutcome(TTreeUpdateType aType, TGTNodeData& aNode, const QVariant& aValue);
  void ShowFocused();
  void ShowServerRecords();

  TDataSourceStore FStore;
  QWidget* FTreePane;
  TQXGenericTree* FTree;
  TDBServerProperties* FProperties;
  QAction* FAdd;
  QAction* FDelete;
  QAction* FRename;
  QAction* FTest;
};

}  // namespace dravik::admin
