#include "desktop/admin/sources/data_sources_page.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>

#include "desktop/admin/form_parts.h"
#include "desktop/admin/sources/properties_frame.h"
#include "desktop/controls/look.h"
#include "desktop/controls/messages.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/split_panel.h"

namespace dravik::admin {
namespace {

constexpr int kDataSourceItemType = 1;

}  // namespace

TDataSourcesPage::TDataSourcesPage(IDrvAdminService& aService)
    : FStore(aService),
      FTreePane(new QFrame),
      FTree(Named<TQXGenericTree>("treeDBServers")),
      FProperties(new TDBServerProperties),
      FAdd(NewAction("Add Data Source", "DS_ADD", &TDataSourcesPage::AddDataSource)),
      FDelete(NewAction("Delete Data Source", "DS_DELETE", &TDataSourcesPage::DeleteDataSource)),
      FRename(NewAction("Rename", "DS_RENAME", &TDataSourcesPage::RenameDataSource)),
      FTest(NewAction("Test Connection", "DS_TEST", &TDataSourcesPage::TestConnection)) {
  SetUpTree();
  FTreePane->setProperty("role", "card");
  Stack(FTreePane, {CreateToolBar(), FTree});
  auto* split = new TQXSplitPanel(Qt::Horizontal, 0.3, 8);
  split->addWidget(FTreePane);
  split->addWidget(FProperties);
  Stack(this, {split});

  connect(FProperties, &TDBServerProperties::OnApplyChanges, this, &TDataSourcesPage::ApplyChanges);
  connect(FProperties, &TDBServerProperties::OnCancelChanges, this, &TDataSourcesPage::CancelChanges);
  connect(FProperties, &TDBServerProperties::OnTestConnection, this, &TDataSourcesPage::TestConnection);
  connect(FProperties, &TDBServerProperties::OnChangeDetails, this, [this] { FTreePane->setEnabled(false); });
  ShowFocused();
  FTree->LoadItems({}, false);
}

TDataSourcesPage::~TDataSourcesPage() {
  FTree->AbandonOperations();
  // Both report the end of an edit when they lose the keyboard, which they do as they are destroyed.
  FTree->disconnect(this);
  FProperties->disconnect(this);
}

QAction* TDataSourcesPage::NewAction(const QString& aText, const QString& aIconName,
                                     void (TDataSourcesPage::*aHandler)()) {
  auto* action = new QAction(LoadIcon(aIconName), aText, this);
  connect(action, &QAction::triggered, this, aHandler);
  return action;
}

void TDataSourcesPage::SetUpTree() {
  FTree->IconNames()[kDataSourceItemType] = "DB_SERVER";
  FTree->LoadIcons();
  FTree->showColumn(1);
  FTree->setColumnWidth(0, 140);
  FTree->setColumnWidth(1, 89);
  FTree->setRootIsDecorated(false);
  // Not on a click: typed keys open the search bar, and a delayed click-edit would take them for a new name.
  FTree->setEditTriggers(QAbstractItemView::EditKeyPressed);
  FTree->SetAutoSort(true);
  FTree->SetAllowDrag(false);  // the list is flat and sorted, and a copy could only be refused for its name

  auto* separator = new QAction(this);
  separator->setSeparator(true);
  FTree->addActions({FAdd, FDelete, FRename, separator, FTest});
  FTree->setContextMenuPolicy(Qt::ActionsContextMenu);

  FTree->OnGTBeforeLoad = [this](const QVariant&, TGTDataSet& dataSet) { LoadRows(dataSet); };
  FTree->OnGTUpdate = [this](TTreeUpdateType type, TGTNodeData& node, QVariant& value) {
    node.FWorking ? CallServer(type, node, value) : ShowOutcome(type, node, value);
  };
  FTree->OnGTException = [this](const std::exception&, bool&) {
    ShowServerRecords();
    ShowFocused();
    if (isVisible()) FocusTree();
  };
  connect(FTree, &TQXGenericTree::OnFocusChanged, this, &TDataSourcesPage::ShowFocused);
}

QWidget* TDataSourcesPage::CreateToolBar() {
  auto* bar = new TQXToolBar;
  bar->setIconSize({20, 20});
  bar->addActions(FTree->actions());
  return bar;
}

void TDataSourcesPage::FocusTree() {
  if (FTree->isEnabled()) FTree->setFocus();
}

void TDataSourcesPage::ShowFocused() {
  const TGTNode* node = FTree->FocusedNode();
  // An operation on another source can end at any moment; it must not cost the operator what was typed. But
  // changes do not outlast their source's focus, or "Apply" would write them into another source.
  if (node && FProperties->IsEditing(node->FData.FName)) return;
  const bool ready = node && !FTree->IsEditing() && !node->FData.FWorking;
  FTreePane->setEnabled(true);
  FProperties->LoadFrom(node ? FStore.Find(node->FData.FName.toStdString()) : TDataSourceRecord());
  FProperties->SetFrameEnabled(ready);
  FAdd->setEnabled(!FTree->IsEditing());
  for (QAction* action : {FDelete, FRename, FTest}) action->setEnabled(ready);
}

// After a refusal the store has the server's records; what the tree shows must not be older.
void TDataSourcesPage::ShowServerRecords() {
  std::vector<TGTNode*> nodes;
  for (int row = 0; row < FTree->model()->rowCount(); ++row)
    nodes.push_back(FTree->NodeAt(FTree->model()->index(row, 0)));
  for (TGTNode* node : nodes) {
    if (node->FData.FWorking || node->FData.FIsNew) continue;  // its operation sees to it
    const TDataSourceRecord record = FStore.Find(node->FData.FName.toStdString());
    if (record.FName.empty()) {
      FTree->RemoveItem(node);
    } else if (const QString description = QString::fromStdString(record.FDescription);
               node->FData.FDescription != description) {
      node->FData.FDescription = description;
      FTree->NodeChanged(node);
    }
  }
}

void TDataSourcesPage::AddDataSource() {
  FTree->AddItem(nullptr, "New Data Source", {}, kDataSourceItemType);
}

void TDataSourcesPage::DeleteDataSource() {
  // Held, so that the answer applies to the source that was asked about, whatever happens meanwhile.
  const std::shared_ptr<TGTNode> node = FTree->FocusedNode()->shared_from_this();
  if (!Confirm(this, "Do you really want to delete <" + node->FData.FName + ">?") || node->IsReleased())
    return;
  FTree->DeleteItem(node.get());
  ShowFocused();
}

void TDataSourcesPage::RenameDataSource() {
  FTree->EditNode(FTree->FocusedNode());
}

void TDataSourcesPage::TestConnection() {
  FTree->OpenItem(FTree->FocusedNode(), "test");
  ShowFocused();
  FTreePane->setEnabled(false);
}

void TDataSourcesPage::ApplyChanges() {
  TGTNode* node = FTree->FocusedNode();
  // On the record that the operator saw, which the copy may have left behind since.
  const TDataSourceRecord& seen = FProperties->Loaded();
  TDataSourceRecord record = seen;
  FProperties->SaveTo(record);
  FStore.Stage(seen, record);
  FTree->UpdateItem(node);

  // The frame goes on showing what was typed until the server has answered.
  FTreePane->setEnabled(true);
  FocusTree();
  FProperties->SetFrameEnabled(false);
  for (QAction* action : {FDelete, FRename, FTest}) action->setEnabled(false);
}

void TDataSourcesPage::CancelChanges() {
  FProperties->SetFrameEnabled(false);
  ShowFocused();
  FocusTree();
}

void TDataSourcesPage::LoadRows(TGTDataSet& aDataSet) {
  for (const TDataSourceRecord& record : FStore.Load()) {
    const int position = static_cast<int>(aDataSet.size());
    aDataSet.push_back({.FID = position + 1,
                        .FItemType = kDataSourceItemType,
                        .FName = QString::fromStdString(record.FName),
                        .FDescription = QString::fromStdString(record.FDescription),
                        .FObj = position});
  }
}

// Leaves in aValue what ShowOutcome needs: the name that the server holds, or the test's message.
void TDataSourcesPage::CallServer(TTreeUpdateType aType, const TGTNodeData& aNode, QVariant& aValue) {
  const std::string name = aNode.FName.toStdString();
  switch (aType) {
    case utAddItem:
      aValue = QString::fromStdString(FStore.Add(name));
      break;
    case utDelItem:
      FStore.Delete(name);
      break;
    case utUpdateItem:
      FStore.Update(name);
      break;
    case utRenameItem:
      aValue = QString::fromStdString(FStore.Rename(name, aValue.toString().toStdString()));
      break;
    case utOpenItem:
      aValue = QString::fromStdString(FStore.Test(name));
      break;
    default:
      break;
  }
}

void TDataSourcesPage::ShowOutcome(TTreeUpdateType aType, TGTNodeData& aNode, const QVariant& aValue) {
  if (aType == utDelItem) return;  // the tree removes the node and moves the focus
  if (aType == utAddItem || aType == utRenameItem) aNode.FName = aValue.toString();
  aNode.FDescription = QString::fromStdString(FStore.Find(aNode.FName.toStdString()).FDescription);

  const TGTNode* focused = FTree->FocusedNode();
  if (focused && &focused->FData == &aNode) {
    ShowFocused();
    if (isVisible()) aType == utAddItem ? FProperties->FocusDescription() : FocusTree();
  }
  if (aType == utOpenItem) ShowMessage(this, aValue.toString());
}

}  // namespace dravik::admin
