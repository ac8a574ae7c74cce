#include "desktop/query/window/repository_panel.h"

#include <QListWidget>

#include "desktop/controls/messages.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/split_panel.h"
#include "desktop/query/widgets.h"

namespace dravik {

TRepositoryPanel::TRepositoryPanel(TQueryPages& aPages, std::function<TQXQueryParameter()> aNewQuery,
                                   QWidget* aParent)
    : QWidget(aParent), FPages(aPages), FNewQuery(std::move(aNewQuery)), FTree(new TQXGenericTree) {
  auto* split = new TQXSplitPanel(Qt::Vertical, 0.5, 6);
  split->addWidget(StackIn(
      new QWidget, {new TQXHeaderBar("Respository"), NewRepositoryToolBar(), Borderless(FTree)}, FTree));
  QWidget* history = Borderless(new QListWidget);
  split->addWidget(StackIn(new QWidget, {new TQXHeaderBar("History Log"), history}, history));
  StackIn(this, {split}, split);

  FTree->SetAllowDrag(false);
  FTree->SetAutoSort(true);
  FTree->LoadIcons();
  FTree->OnGTBeforeLoad = [this](const QVariant&, TGTDataSet& rows) {
    for (const TRepositoryItem& item : FRepository.Items()) {
      rows.push_back({item.FID, item.FParentID, item.FItemType, QString::fromStdString(item.FName)});
    }
  };
  // Nothing here is slow, so all is done in the second call, on the window's thread.
  FTree->OnGTUpdate = [this](TTreeUpdateType type, TGTNodeData& node, const QVariant& newValue) {
    if (!node.FWorking) ApplyUpdate(type, node, newValue);
  };
  connect(FTree, &TQXGenericTree::OnFocusChanged, this, &TRepositoryPanel::UpdateActions);
  connect(FTree, &QTreeView::doubleClicked, FOpen, &QAction::trigger);
  FTree->LoadItems({}, true);
  UpdateActions();
}

TRepositoryPanel::~TRepositoryPanel() {
  FTree->disconnect(this);
  FTree->AbandonOperations();
}

QWidget* TRepositoryPanel::NewRepositoryToolBar() {
  FNewQueryAction = NewAction(FTree, {"New Query Page", "New Query", "QUERY_NEW_PAGE"},
                              [this] { AddItem("New Query", itQuery); });
  FNewFolder =
      NewAction(FTree, {"New Folder", {}, "FOLDER_NEW"}, [this] { AddItem("New Folder", itFolder); });
  FRename = NewAction(FTree, {"Rename Item", {}, "ITEM_RENAME", {Qt::Key_F2}},
                      [this] { FTree->EditNode(FTree->FocusedNode()); });
  FDelete =
      NewAction(FTree, {"Delete Item", {}, "ITEM_DELETE", {Qt::Key_Delete}}, [this] { DeleteFocusedItem(); });
  FOpen = NewAction(FTree, {.FCaption = "Open Query", .FShortcuts = {Qt::Key_Return, Qt::Key_Enter}},
                    [this] { OpenFocusedQuery(); });
  // In the search bar and in a name's editor, Enter means something else.
  FOpen->setShortcutContext(Qt::WidgetShortcut);
  QAction* find = NewFindAction(FTree, "Find Script", "SQL Scripts - Quick Search (Ctrl+F)");
  QAction* search = NewAction(FTree, {"Search Repository", {}, "REPOSITORY_SEARCH"}, [] {});
  search->setEnabled(false);
  return NewToolBar({FNewQueryAction, FNewFolder, FRename, FDelete, nullptr, find, search});
}

void TRepositoryPanel::UpdateActions() {
  const bool editing = FTree->IsEditing();
  for (QAction* action : {FNewQueryAction, FNewFolder}) action->setEnabled(!editing);
  for (QAction* action : {FRename, FDelete}) action->setEnabled(!editing && FTree->FocusedNode());
  FOpen->setEnabled(!editing && FTree->FocusedItemType() == itQuery);
}

void TRepositoryPanel::AddItem(const QString& aName, TItemType aType) {
  FTree->AddItem(FTree->FocusedNode(), aName, {}, aType);
}

void TRepositoryPanel::OpenFocusedQuery() {
  FTree->OpenItem(FTree->FocusedNode(), {});
}

void TRepositoryPanel::DeleteFocusedItem() {
  const auto node = FTree->FocusedNode()->shared_from_this();
  if (ConfirmDeletion(this, node->FData.FName) && !node->IsReleased()) FTree->DeleteItem(node.get());
}

void TRepositoryPanel::ApplyUpdate(TTreeUpdateType aType, TGTNodeData& aNode, const QVariant& aNewValue) {
  if (aType == utAddItem) {
    ItemAdded(aNode);
  } else if (aType == utOpenItem) {
    FPages.OpenQueryPage(FRepository.ReadQuery(aNode.FID));
  } else if (aType == utRenameItem) {
    const std::string name = aNewValue.toString().toStdString();
    FRepository.Rename(aNode.FID, name);
    if (TQXQueryPanel* page = FPages.FindPage(aNode.FID)) page->SetName(name);
  } else if (aType == utDelItem) {
    for (const int id : FRepository.Delete(aNode.FID)) {
      if (TQXQueryPanel* page = FPages.FindPage(id)) page->SetModified(true);
    }
  }
}

void TRepositoryPanel::ItemAdded(TGTNodeData& aNode) {
  if (aNode.FObj.isValid()) {
    aNode.FID = aNode.FObj.toInt();  // of a page that has been stored already
  } else if (aNode.FItemType == itFolder) {
    aNode.FID = FRepository.AddFolder(aNode.FParentID, aNode.FName.toStdString());
  } else {
    TQXQueryParameter query = FNewQuery();
    query.FName = aNode.FName.toStdString();
    query.FID = aNode.FID = FRepository.AddQuery(aNode.FParentID, query);
    FPages.OpenQueryPage(query);
  }
}

void TRepositoryPanel::SavePage(TQXQueryPanel& aPage) {
  FRepository.Find(aPage.ID()) ? SaveInto(aPage.ID(), aPage) : SaveAsNewItem(aPage);
}

void TRepositoryPanel::SaveInto(int aItemID, TQXQueryPanel& aPage) {
  TQXQueryParameter query = aPage.Query();
  query.FID = aItemID;
  FRepository.SaveQuery(query);
  aPage.SetID(aItemID);
  aPage.SetModified(false);
  if (TGTNode* node = FTree->GetNodeByID(aItemID)) {
    node->FData.FName = QString::fromStdString(query.FName);
    FTree->NodeChanged(node);
  }
}

// The page is stored before its node is added, so that whoever closes it knows that it is safe.
void TRepositoryPanel::SaveAsNewItem(TQXQueryPanel& aPage) {
  TGTNode* folder = FTree->FocusedNode();
  if (folder && (!folder->IsFolder() || folder->FData.FIsNew)) folder = folder->Parent();
  const int folderID = folder ? folder->FData.FID : 0;
  const TQXQueryParameter query = aPage.Query();

  if (const auto taken = FRepository.FindByName(folderID, query.FName)) {
    if (!Confirm(this, "Item with such name already exists. Overwrite?")) return;
    if (taken->FItemType == itFolder) throw Exception("Cannot overwite a folder.");
    if (FPages.FindPage(taken->FID)) throw Exception("Cannot overwite an opened item.");
    return SaveInto(taken->FID, aPage);
  }
  if (folder && folder->FData.FWorking) throw Exception("Can't update. Work in progress.");
  aPage.SetID(FRepository.AddQuery(folderID, query));
  aPage.SetModified(false);
  FTree->AddItem(folder, QString::fromStdString(query.FName), {}, itQuery, aPage.ID());
}

}  // namespace dravik
