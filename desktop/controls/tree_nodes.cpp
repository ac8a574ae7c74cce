#include "desktop/controls/tree_nodes.h"

#include <algorithm>
#include <map>

#include "platform/ascii.h"

namespace dravik {
namespace {

bool ComesBefore(const TGTNode& aLeft, const TGTNode& aRight) {
  if (aLeft.IsFolder() != aRight.IsFolder()) return aLeft.IsFolder();
  if (aLeft.FData.FItemType != aRight.FData.FItemType) return aLeft.FData.FItemType < aRight.FData.FItemType;
  return TLessIgnoringCase()(aLeft.FData.FName.toStdString(), aRight.FData.FName.toStdString());
}

TGTNode* FindBelow(const TGTNode& aParent, const std::function<bool(const TGTNode&)>& aMatches) {
  for (int row = 0; row < aParent.ChildCount(); ++row) {
    TGTNode* child = aParent.Child(row);
    if (TGTNode* found = aMatches(*child) ? child : FindBelow(*child, aMatches)) return found;
  }
  return nullptr;
}

}  // namespace

TGTNode* TGTNode::Child(int aRow) const {
  return aRow >= 0 && aRow < ChildCount() ? FChildren[aRow].get() : nullptr;
}

int TGTNode::Row() const {
  const auto& siblings = FParent->FChildren;
  return static_cast<int>(std::ranges::find(siblings, this, &std::shared_ptr<TGTNode>::get) -
                          siblings.begin());
}

TGTModel::~TGTModel() {
  ReleaseChildren(*FRoot);
}

void TGTModel::ReleaseChildren(TGTNode& aNode) {
  for (const auto& child : aNode.FChildren) {
    ReleaseChildren(*child);
    child->FParent = nullptr;
  }
  aNode.FChildren.clear();
}

void TGTModel::Load(const TGTDataSet& aDataSet, bool aSorted) {
  std::map<int, std::vector<const TGTNodeData*>> rowsByParent;
  for (const TGTNodeData& row : aDataSet) rowsByParent[row.FParentID].push_back(&row);

  beginResetModel();
  ReleaseChildren(*FRoot);
  for (std::vector<TGTNode*> parents{FRoot.get()}; !parents.empty();) {
    TGTNode* parent = parents.back();
    parents.pop_back();
    // Each group is used once, so ids that repeat or form a circle cannot make the tree endless.
    for (const TGTNodeData* row : std::exchange(rowsByParent[parent->FData.FID], {})) {
      TGTNode& node = *parent->FChildren.emplace_back(std::make_shared<TGTNode>());
      node.FParent = parent;
      node.FData = *row;
      node.FData.FWorking = node.FData.FIsNew = false;
      parents.push_back(&node);
    }
    if (aSorted) Sort(*parent);
  }
  endResetModel();
}

TGTNode* TGTModel::Insert(TGTNode* aParent, int aRow, TGTNodeData aData) {
  const auto node = std::make_shared<TGTNode>();
  node->FData = std::move(aData);
  node->FParent = &OrRoot(aParent);
  beginInsertRows(IndexOf(aParent), aRow, aRow);
  node->FParent->FChildren.insert(node->FParent->FChildren.begin() + aRow, node);
  endInsertRows();
  return node.get();
}

bool TGTModel::Move(TGTNode* aNode, TGTNode* aParent, int aRow) {
  TGTNode& from = *aNode->FParent;
  TGTNode& to = OrRoot(aParent);
  const int row = aNode->Row();
  if (&from == &to && (aRow == row || aRow == row + 1)) return true;
  if (!beginMoveRows(IndexOf(aNode->Parent()), row, row, IndexOf(aParent), aRow)) return false;
  const auto node = aNode->shared_from_this();
  from.FChildren.erase(from.FChildren.begin() + row);
  to.FChildren.insert(to.FChildren.begin() + (&from == &to && aRow > row ? aRow - 1 : aRow), node);
  node->FParent = &to;
  endMoveRows();
  return true;
}

void TGTModel::Remove(TGTNode* aNode) {
  const auto node = aNode->shared_from_this();
  const int row = node->Row();
  beginRemoveRows(IndexOf(node->Parent()), row, row);
  node->FParent->FChildren.erase(node->FParent->FChildren.begin() + row);
  node->FParent = nullptr;
  ReleaseChildren(*node);
  endRemoveRows();
}

void TGTModel::Sort(TGTNode& aParent) {
  std::ranges::stable_sort(aParent.FChildren,
                           [](const auto& left, const auto& right) { return ComesBefore(*left, *right); });
}

void TGTModel::SortChildren(TGTNode* aParent) {
  emit layoutAboutToBeChanged();
  Sort(OrRoot(aParent));
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  for (const QModelIndex& index : before) after << IndexOf(NodeAt(index)).siblingAtColumn(index.column());
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void TGTModel::Changed(const TGTNode* aNode) {
  const QModelIndex index = IndexOf(aNode);
  if (index.isValid()) emit dataChanged(index, index.siblingAtColumn(1));
}

TGTNode* TGTModel::Find(const std::function<bool(const TGTNode&)>& aMatches) const {
  return FindBelow(*FRoot, aMatches);
}

TGTNode* TGTModel::NodeAt(const QModelIndex& aIndex) const {
  return static_cast<TGTNode*>(aIndex.internalPointer());
}

QModelIndex TGTModel::IndexOf(const TGTNode* aNode) const {
  return aNode && !aNode->IsReleased() ? createIndex(aNode->Row(), 0, aNode) : QModelIndex();
}

QModelIndex TGTModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  if (!hasIndex(aRow, aColumn, aParent)) return {};
  return createIndex(aRow, aColumn, OrRoot(NodeAt(aParent)).Child(aRow));
}

QModelIndex TGTModel::parent(const QModelIndex& aChild) const {
  return aChild.isValid() ? IndexOf(NodeAt(aChild)->Parent()) : QModelIndex();
}

int TGTModel::rowCount(const QModelIndex& aParent) const {
  return aParent.column() > 0 ? 0 : OrRoot(NodeAt(aParent)).ChildCount();
}

int TGTModel::columnCount(const QModelIndex& /*aParent*/) const {
  return 2;
}

QVariant TGTModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  const TGTNodeData& node = NodeAt(aIndex)->FData;
  if (aRole == Qt::DisplayRole || aRole == Qt::EditRole)
    return aIndex.column() == 0 ? node.FName : node.FDescription;
  if (aRole != Qt::DecorationRole || aIndex.column() != 0 || FIcons.isEmpty()) return {};
  return node.FWorking ? FIcons.back() : FIcons.value(node.FItemType);
}

QVariant TGTModel::headerData(int aSection, Qt::Orientation /*aOrientation*/, int aRole) const {
  if (aRole != Qt::DisplayRole) return {};
  return aSection == 0 ? "Name" : "Description";
}

Qt::ItemFlags TGTModel::flags(const QModelIndex& aIndex) const {
  const bool editable = aIndex.column() == 0 && !NodeAt(aIndex)->FData.FWorking;
  return QAbstractItemModel::flags(aIndex) | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

}  // namespace dravik
