#pragma once

#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/controls/background_calls.h"
#include "desktop/controls/tree_nodes.h"
#include "desktop/controls/tree_view.h"

namespace dravik {

struct TDrop;

enum TTreeUpdateType {
  utUndefined,
  utLoadItems,
  utAddItem,
  utDelItem,
  utUpdateItem,
  utRenameItem,
  utDragMoveItem,
  utDragCopyItem,
  utOpenItem
};

// A tree of folders and named items that its host keeps somewhere else. Every change goes to the host's
// OnGTUpdate twice: on a thread of its own, for the slow work, while the node shows an hourglass; then on the
// window's thread, after which the tree finishes the change. The host refuses by raising, in either call.
//
// Operations are for the window's thread and return at once. When a node is released while its operation
// runs, the second call is left out. The column "Description" is hidden at first: showColumn(1).
class TQXGenericTree final : public TQXSearchTreeView {
  Q_OBJECT

 public:
  explicit TQXGenericTree(QWidget* aParent = nullptr);
  ~TQXGenericTree() override;

  // The host appends the rows; on a background thread unless LoadItems was given aSync.
  std::function<void(const QVariant& aObj, TGTDataSet& aDataSet)> OnGTBeforeLoad;
  std::function<void(const TGTDataSet& aDataSet)> OnGTAfterLoad;
  // The first call (FWorking set) gets a copy of the node's data, the second the node's own. aNewValue is the
  // new name, the new parent's id or the value given to OpenItem; what a call leaves in it goes on to the
  // next step, so a host can hand over a result or correct a name. utDragCopyItem comes once, on the window's
  // thread, with the FObj of the dragged node, before the copy's utAddItem.
  std::function<void(TTreeUpdateType aType, TGTNodeData& aNodeData, QVariant& aNewValue)> OnGTUpdate;
  // A first call has raised. Unless aHandled is set, the tree shows the message.
  std::function<void(const std::exception& aError, bool& aHandled)> OnGTException;

  // By item type, the hourglass last. Changes take effect with LoadIcons.
  QStringList& IconNames() { return FIconNames; }
  void LoadIcons();
  void UpdateIcon(const QList<QIcon>& aFromIML, int aFromPos, int aToPos);

  void LoadItems(const QVariant& aObj, bool aSync);

  // These four raise "Can't update. Work in progress." when the node (for AddItem, the parent) is working.
  // AddItem adds below a folder, beside an item, or with null at the top level. Without aObj the user first
  // types the name, and Esc takes the node away again.
  void AddItem(TGTNode* aNode, const QString& aName, const QString& aDesc, int aItemType,
               const QVariant& aObj = {});
  void DeleteItem(TGTNode* aNode);
  void UpdateItem(TGTNode* aNode);
  void RenameItem(TGTNode* aNode, const QString& aNewName);

  // For a node that has been moved already.
  void DragMoveItem(TGTNode* aNode, TGTNode* aSourceParentNode);
  // Does nothing for a folder or null.
  void OpenItem(TGTNode* aNode, const QVariant& aValue);

  // Null when there is none.
  TGTNode* GetNodeByID(int aID) const;
  TGTNodeData* GetNodeDataByID(int aID) const;
  TGTNode* GetNodeByName(const QString& aName) const;
  TGTNode* NodeAt(const QModelIndex& aIndex) const { return FModel->NodeAt(aIndex); }
  QModelIndex IndexOf(const TGTNode* aNode) const { return FModel->IndexOf(aNode); }

  TGTNode* FocusedNode() const { return NodeAt(currentIndex()); }
  void FocusNode(const TGTNode* aNode) { FocusIndex(IndexOf(aNode)); }
  // -1 when no node is focused.
  int FocusedItemType() const;

  // Lets the user type the node's name, as F2 does; not while it is working.
  void EditNode(TGTNode* aNode);
  bool IsEditing() const { return FEditedNode != nullptr; }
  // After the host has changed a node's data outside OnGTUpdate: shows it, and sorts when that is on.
  void NodeChanged(TGTNode* aNode);
  // Takes away the node of an item that is gone already, without telling the host; the focus moves as for a
  // deletion. Raises "Can't update. Work in progress." while the node is working.
  void RemoveItem(TGTNode* aNode);

  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool aAllow) { FAllowDrag = aAllow; }
  // Off at first.
  void SetAutoSort(bool aSort) { FAutoSort = aSort; }

  // Whether no operation is running.
  bool IsIdle() const { return FCalls.IsIdle(); }
  // Waits for the first calls that run and drops the second ones. A host whose first call uses the host's own
  // members calls this in its destructor, because Qt destroys the tree after them.
  void AbandonOperations();

 signals:
  // The focus has moved, or editing has begun or ended. aNode may be null.
  void OnFocusChanged(dravik::TGTNode* aNode);

 protected:
  bool Matches(const QModelIndex& aIndex, const QString& aSearchText) const override;
  void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override;
  bool edit(const QModelIndex& aIndex, EditTrigger aTrigger, QEvent* aEvent) override;
  void commitData(QWidget* aEditor) override;
  void closeEditor(QWidget* aEditor, QAbstractItemDelegate::EndEditHint aHint) override;

 private:
  struct TOperation;
  using TNodePtr = std::shared_ptr<TGTNode>;

  void BuildNodes(const TGTDataSet& aDataSet);
  void Start(TTreeUpdateType aType, TGTNode* aNode, const QVariant& aValue = QString(),
             TGTNode* aSourceParent = nullptr);
  void RunAgain(TOperation& aOperation);
  void Finish(const TOperation& aOperation);
  void Fail(const TOperation& aOperation, const std::exception_ptr& aError);
  void CleanUp(const TOperation& aOperation);
  void ReportFailure(const std::exception& aError);
  void ShowWorking(TGTNode& aNode);
  void RemoveNode(TGTNode* aNode);
  void FocusChanged();
  void CancelEdit(TGTNode& aNode);
  bool AcceptsDrop(const TDrop& aDrop) const;
  void Drop(const TDrop& aDrop);
  void DropCopy(const TGTNodeData& aOriginal, TGTNode* aParent, int aRow);

  TGTModel* FModel;
  QStringList FIconNames{"GT_FOLDER", "GT_ITEM1", "GT_ITEM2", "GT_HOURGLASS"};
  bool FAllowDrag = true;
  bool FAutoSort = false;
  TNodePtr FEditedNode;
  std::optional<QString> FEditedText;  // nothing until the editor hands it over, which Esc does not
  std::weak_ptr<TGTNode> FBeforeEditNode;
  std::vector<std::shared_ptr<TOperation>> FOperations;
  TBackgroundCalls FCalls;
};

}  // namespace dravik
