#include "desktop/controls/generic_tree.h"

#include <QLineEdit>
#include <algorithm>

#include "desktop/controls/look.h"
#include "desktop/controls/messages.h"
#include "desktop/controls/tree_drag.h"
#include "platform/ascii.h"
#include "platform/error.h"

namespace dravik {
namespace {

void CheckNotWorking(const TGTNode* aNode) {
  if (aNode && aNode->FData.FWorking) throw Exception("Can't update. Work in progress.");
}

int IdOf(const TGTNode* aNode) {
  return aNode ? aNode->FData.FID : 0;
}

std::shared_ptr<TGTNode> Hold(TGTNode* aNode) {
  return aNode ? aNode->shared_from_this() : nullptr;
}

}  // namespace

// Holding its nodes keeps them in memory, not in the tree: IsReleased is asked before each use.
struct TQXGenericTree::TOperation {
  TTreeUpdateType FType;
  TNodePtr FNode;
  QVariant FValue;
  TNodePtr FSourceParent;  // of a move; null for the top level
  bool FTellsHost;
};

TQXGenericTree::TQXGenericTree(QWidget* aParent) : TQXSearchTreeView(aParent), FModel(new TGTModel(this)) {
  setModel(FModel);
  setColumnWidth(0, 250);
  hideColumn(1);
  resize(400, height());

  auto* drag = new TTreeDrag(this);
  drag->OnDragAllowed = [this] { return FAllowDrag; };
  drag->OnDragOver = std::bind_front(&TQXGenericTree::AcceptsDrop, this);
  drag->OnDragDrop = std::bind_front(&TQXGenericTree::Drop, this);
}

TQXGenericTree::~TQXGenericTree() {
  AbandonOperations();
}

void TQXGenericTree::AbandonOperations() {
  FEditedNode.reset();  // an editor that loses the keyboard from now on starts nothing
  FCalls.Abandon();
  FOperations.clear();
}

void TQXGenericTree::LoadIcons() {
  QList<QIcon>& icons = FModel->Icons();
  icons.clear();
  for (const QString& name : FIconNames) {
    const QIcon icon = LoadIcon(name);
    icons << (icon.isNull() ? icons.value(0) : icon);
  }
  doItemsLayout();
}

void TQXGenericTree::UpdateIcon(const QList<QIcon>& aFromIML, int aFromPos, int aToPos) {
  if (aToPos < 0 || aToPos >= FModel->Icons().size()) return;
  FModel->Icons()[aToPos] = aFromIML.value(aFromPos);
  viewport()->update();
}

TGTNode* TQXGenericTree::GetNodeByID(int aID) const {
  return FModel->Find([aID](const TGTNode& node) { return node.FData.FID == aID; });
}

TGTNodeData* TQXGenericTree::GetNodeDataByID(int aID) const {
  TGTNode* node = GetNodeByID(aID);
  return node ? &node->FData : nullptr;
}

TGTNode* TQXGenericTree::GetNodeByName(const QString& aName) const {
  const std::string name = aName.toStdString();
  return FModel->Find(
      [&name](const TGTNode& node) { return SameText(node.FData.FName.toStdString(), name); });
}

int TQXGenericTree::FocusedItemType() const {
  const TGTNode* node = FocusedNode();
  return node ? node->FData.FItemType : -1;
}

bool TQXGenericTree::Matches(const QModelIndex& aIndex, const QString& aSearchText) const {
  return TQXSearchTreeView::Matches(aIndex, aSearchText) ||
         NodeAt(aIndex)->FData.FDescription.contains(aSearchText, Qt::CaseInsensitive);
}

void TQXGenericTree::NodeChanged(TGTNode* aNode) {
  if (FAutoSort) FModel->SortChildren(aNode->Parent());
  FModel->Changed(aNode);
  UpdateBreadcrumb();
}

void TQXGenericTree::RemoveItem(TGTNode* aNode) {
  CheckNotWorking(aNode);
  if (aNode) RemoveNode(aNode);
}

void TQXGenericTree::FocusChanged() {
  UpdateBreadcrumb();
  emit OnFocusChanged(FocusedNode());
}

void TQXGenericTree::currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
  TQXSearchTreeView::currentChanged(aCurrent, aPrevious);
  if (NodeAt(aCurrent) != NodeAt(aPrevious)) emit OnFocusChanged(FocusedNode());
}

// Operations

void TQXGenericTree::LoadItems(const QVariant& aObj, bool aSync) {
  const auto dataSet = std::make_shared<TGTDataSet>();
  const auto fill = [handler = OnGTBeforeLoad, aObj, dataSet] {
    if (handler) handler(aObj, *dataSet);
  };
  const auto build = [this, fill, aSync, dataSet](const std::exception_ptr& error) {
    try {
      if (error) std::rethrow_exception(error);
      if (aSync) fill();
      BuildNodes(*dataSet);
    } catch (const std::exception& failure) {
      ReportFailure(failure);
    }
  };
  FCalls.Start(
      "Tree load",
      [fill, aSync] {
        if (!aSync) fill();
      },
      build);
}

void TQXGenericTree::BuildNodes(const TGTDataSet& aDataSet) {
  const bool hadFocus = FocusedNode() != nullptr;
  FEditedNode.reset();
  FModel->Load(aDataSet, FAutoSort);
  if (hadFocus) FocusChanged();
  if (OnGTAfterLoad) OnGTAfterLoad(aDataSet);
}

void TQXGenericTree::AddItem(TGTNode* aNode, const QString& aName, const QString& aDesc, int aItemType,
                             const QVariant& aObj) {
  TGTNode* parent = aNode && !aNode->IsFolder() ? aNode->Parent() : aNode;
  CheckNotWorking(parent);
  FBeforeEditNode = Hold(aNode);
  TGTNode* node = FModel->Insert(parent, FModel->rowCount(IndexOf(parent)),
                                 {.FParentID = IdOf(parent),
                                  .FItemType = aItemType,
                                  .FName = aName,
                                  .FDescription = aDesc,
                                  .FObj = aObj,
                                  .FIsNew = true});
  FocusNode(node);
  scrollTo(IndexOf(node));
  if (aObj.isValid()) {
    Start(utAddItem, node);
  } else {
    EditNode(node);
  }
}

void TQXGenericTree::DeleteItem(TGTNode* aNode) {
  CheckNotWorking(aNode);
  Start(utDelItem, aNode);
}

void TQXGenericTree::UpdateItem(TGTNode* aNode) {
  CheckNotWorking(aNode);
  Start(utUpdateItem, aNode);
}

void TQXGenericTree::RenameItem(TGTNode* aNode, const QString& aNewName) {
  CheckNotWorking(aNode);
  Start(utRenameItem, aNode, aNewName);
}

void TQXGenericTree::DragMoveItem(TGTNode* aNode, TGTNode* aSourceParentNode) {
  if (aNode) Start(utDragMoveItem, aNode, IdOf(aNode->Parent()), aSourceParentNode);
}

void TQXGenericTree::OpenItem(TGTNode* aNode, const QVariant& aValue) {
  if (aNode && !aNode->IsFolder()) Start(utOpenItem, aNode, aValue);
}

void TQXGenericTree::Start(TTreeUpdateType aType, TGTNode* aNode, const QVariant& aValue,
                           TGTNode* aSourceParent) {
  if (!aNode) return;
  const bool tellsHost = OnGTUpdate && (aType != utDragMoveItem || aNode->Parent() != aSourceParent);
  const auto operation =
      std::make_shared<TOperation>(TOperation{aType, Hold(aNode), aValue, Hold(aSourceParent), tellsHost});
  FOperations.push_back(operation);
  ShowWorking(*aNode);
  FCalls.Start(
      "Tree operation",
      [operation, handler = OnGTUpdate, data = aNode->FData]() mutable {
        if (operation->FTellsHost) handler(operation->FType, data, operation->FValue);
      },
      [this, operation](const std::exception_ptr& error) {
        std::erase(FOperations, operation);
        ShowWorking(*operation->FNode);
        if (error) {
          Fail(*operation, error);
        } else if (!operation->FNode->IsReleased()) {
          RunAgain(*operation);
        }
      });
}

void TQXGenericTree::ShowWorking(TGTNode& aNode) {
  aNode.FData.FWorking =
      std::ranges::any_of(FOperations, [&aNode](const auto& other) { return other->FNode.get() == &aNode; });
  FModel->Changed(&aNode);
}

void TQXGenericTree::Fail(const TOperation& aOperation, const std::exception_ptr& aError) {
  CleanUp(aOperation);
  try {
    std::rethrow_exception(aError);
  } catch (const std::exception& error) {
    ReportFailure(error);
  }
}

void TQXGenericTree::ReportFailure(const std::exception& aError) {
  const QPointer self = this;
  bool handled = false;
  if (OnGTException) OnGTException(aError, handled);
  if (!handled) ShowError(self, QString::fromUtf8(aError.what()));
}

void TQXGenericTree::RunAgain(TOperation& aOperation) {
  // The host may run a dialog, during which anything can happen to the node and to the tree.
  const QPointer self = this;
  TGTNode& node = *aOperation.FNode;
  std::exception_ptr error;
  try {
    node.FData.FWorking = false;  // tells the host which call this is, even while another operation runs
    if (aOperation.FTellsHost) OnGTUpdate(aOperation.FType, node.FData, aOperation.FValue);
  } catch (const std::exception&) {
    error = std::current_exception();
  }
  if (!self) return;
  ShowWorking(node);
  if (error) {
    CleanUp(aOperation);
    ShowError(this, ErrorText(error));
  } else if (!node.IsReleased()) {
    Finish(aOperation);
  }
}

void TQXGenericTree::Finish(const TOperation& aOperation) {
  TGTNode* node = aOperation.FNode.get();
  switch (aOperation.FType) {
    case utOpenItem:
      return;
    case utDelItem:
      return RemoveNode(node);
    case utAddItem:
      node->FData.FIsNew = false;
      break;
    case utRenameItem:
      node->FData.FName = aOperation.FValue.toString();
      break;
    case utDragMoveItem:
      node->FData.FParentID = IdOf(node->Parent());
      expand(IndexOf(node->Parent()));
      break;
    default:
      break;
  }
  NodeChanged(node);
}

void TQXGenericTree::CleanUp(const TOperation& aOperation) {
  TGTNode* node = aOperation.FNode.get();
  if (node->IsReleased()) return;
  if (aOperation.FType == utAddItem) RemoveNode(node);

  TGTNode* source = aOperation.FSourceParent.get();
  if (aOperation.FType != utDragMoveItem || (source && source->IsReleased())) return;
  FModel->Move(node, source, FModel->rowCount(IndexOf(source)));
  expand(IndexOf(source));
  NodeChanged(node);
}

void TQXGenericTree::RemoveNode(TGTNode* aNode) {
  const TNodePtr node = Hold(aNode);
  if (aNode->Contains(FEditedNode.get())) FEditedNode.reset();
  if (aNode->Contains(FocusedNode())) {
    const QModelIndex index = IndexOf(aNode);
    QModelIndex next = index.siblingAtRow(index.row() + 1);
    if (!next.isValid()) next = index.row() > 0 ? index.siblingAtRow(index.row() - 1) : index.parent();
    FocusIndex(next);
  }
  if (!node->IsReleased()) FModel->Remove(aNode);
}

// Editing in place. The model takes no text: a name changes only through an operation.

void TQXGenericTree::EditNode(TGTNode* aNode) {
  if (!aNode || IsEditing()) return;
  FocusNode(aNode);
  edit(IndexOf(aNode), AllEditTriggers, nullptr);
}

bool TQXGenericTree::edit(const QModelIndex& aIndex, EditTrigger aTrigger, QEvent* aEvent) {
  const QModelIndex index = aTrigger == EditKeyPressed ? aIndex.siblingAtColumn(0) : aIndex;
  const bool result = TQXSearchTreeView::edit(index, aTrigger, aEvent);
  if (!IsEditing() && index.isValid() && isPersistentEditorOpen(index)) {
    FEditedNode = Hold(NodeAt(index));
    FEditedText.reset();
    FocusChanged();
  }
  return result;
}

void TQXGenericTree::commitData(QWidget* aEditor) {
  if (const auto* editor = qobject_cast<QLineEdit*>(aEditor)) FEditedText = editor->text();
}

void TQXGenericTree::closeEditor(QWidget* aEditor, QAbstractItemDelegate::EndEditHint /*aHint*/) {
  const TNodePtr node = FEditedNode;
  const std::optional<QString> text = FEditedText;
  TQXSearchTreeView::closeEditor(aEditor, QAbstractItemDelegate::NoHint);
  if (!std::exchange(FEditedNode, nullptr) || !node) return;

  if (!text) {
    CancelEdit(*node);
  } else if (node->FData.FIsNew) {
    node->FData.FName = *text;
    Start(utAddItem, node.get());
  } else if (*text != node->FData.FName) {
    Start(utRenameItem, node.get(), *text);
  }
  FocusChanged();
}

void TQXGenericTree::CancelEdit(TGTNode& aNode) {
  if (!aNode.FData.FIsNew) return;
  FocusNode(FBeforeEditNode.lock().get());
  RemoveNode(&aNode);
}

// Dragging

bool TQXGenericTree::AcceptsDrop(const TDrop& aDrop) const {
  const TGTNode* dragged = NodeAt(aDrop.FDragged);
  return aDrop.FCopy ? !dragged->IsFolder() : !dragged->Contains(NodeAt(aDrop.FTarget));
}

void TQXGenericTree::Drop(const TDrop& aDrop) {
  TGTNode* parent = nullptr;
  int row = 0;
  if (TGTNode* target = NodeAt(aDrop.FTarget); aDrop.FMode == dmOnNode && target->IsFolder()) {
    parent = target;
    row = target->ChildCount();
  } else if (aDrop.FMode != dmNowhere) {
    parent = target->Parent();
    row = target->Row() + (aDrop.FMode == dmAbove ? 0 : 1);
  }

  TGTNode* dragged = NodeAt(aDrop.FDragged);
  if (aDrop.FCopy) return DropCopy(dragged->FData, parent, row);
  TGTNode* sourceParent = dragged->Parent();
  if (FModel->Move(dragged, parent, row)) DragMoveItem(dragged, sourceParent);
}

void TQXGenericTree::DropCopy(const TGTNodeData& aOriginal, TGTNode* aParent, int aRow) {
  const TNodePtr copy = Hold(FModel->Insert(aParent, aRow,
                                            {.FParentID = IdOf(aParent),
                                             .FItemType = aOriginal.FItemType,
                                             .FName = aOriginal.FName,
                                             .FIsNew = true}));
  QVariant obj = aOriginal.FObj;
  const bool accepted = ShowingErrors(this, [&] {
    if (OnGTUpdate) OnGTUpdate(utDragCopyItem, copy->FData, obj);
  });
  if (copy->IsReleased()) return;
  if (accepted) {
    Start(utAddItem, copy.get());
  } else {
    RemoveNode(copy.get());
  }
}

}  // namespace dravik
