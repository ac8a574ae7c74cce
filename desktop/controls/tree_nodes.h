#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <functional>
#include <memory>
#include <vector>

namespace dravik {

constexpr int kFolderItemType = 0;

struct TGTNodeData {
  int FID = 0;                      // unique and above 0; 0 until the host has numbered the node
  int FParentID = 0;                // 0 at the top level
  int FItemType = kFolderItemType;  // also the place of the node's icon in IconNames
  QString FName;
  QString FDescription;
  QVariant FObj;          // the host's: a number, or a std::shared_ptr to what the node is to own
  bool FWorking = false;  // an operation on the node is running
  bool FIsNew = false;    // its utAddItem has not finished yet
};

// The load table: one row for each node, in any order. FWorking and FIsNew are not read.
using TGTDataSet = std::vector<TGTNodeData>;

// A node of the generic tree. The tree owns it: do not keep the pointer, look the node up again by its id.
class TGTNode : public std::enable_shared_from_this<TGTNode> {
 public:
  TGTNodeData FData;

  // Null at the top level.
  TGTNode* Parent() const { return FParent && FParent->FParent ? FParent : nullptr; }
  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  // Null when there is no such child.
  TGTNode* Child(int aRow) const;
  int Row() const;
  // Whether aOther is this node or lies below it.
  bool Contains(const TGTNode* aOther) const {
    return aOther && (aOther == this || Contains(aOther->FParent));
  }
  bool IsFolder() const { return FData.FItemType == kFolderItemType; }
  // Whether it has left the tree. Only those who hold on to a node, as operations do, can see that.
  bool IsReleased() const { return FParent == nullptr; }

 private:
  friend class TGTModel;

  TGTNode* FParent = nullptr;
  std::vector<std::shared_ptr<TGTNode>> FChildren;
};

// The nodes of a generic tree, as the columns "Name" and "Description". A null parent is the top level.
class TGTModel final : public QAbstractItemModel {
 public:
  using QAbstractItemModel::QAbstractItemModel;
  ~TGTModel() override;

  // Rows whose parent is not among the loaded rows are left out.
  void Load(const TGTDataSet& aDataSet, bool aSorted);
  TGTNode* Insert(TGTNode* aParent, int aRow, TGTNodeData aData);
  // To stand before the child that is at aRow now. False, and nothing moved, for a place below the node
  // itself.
  bool Move(TGTNode* aNode, TGTNode* aParent, int aRow);
  void Remove(TGTNode* aNode);
  // Folders first, then by type, then by name without regard to the case of ASCII letters.
  void SortChildren(TGTNode* aParent);
  void Changed(const TGTNode* aNode);

  // By item type; the last is for nodes that are working.
  QList<QIcon>& Icons() { return FIcons; }

  // The first in tree order.
  TGTNode* Find(const std::function<bool(const TGTNode&)>& aMatches) const;
  TGTNode* NodeAt(const QModelIndex& aIndex) const;
  QModelIndex IndexOf(const TGTNode* aNode) const;

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;
  Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

 private:
  TGTNode& OrRoot(TGTNode* aNode) const { return aNode ? *aNode : *FRoot; }
  static void ReleaseChildren(TGTNode& aNode);
  static void Sort(TGTNode& aParent);

  const std::unique_ptr<TGTNode> FRoot = std::make_unique<TGTNode>();
  QList<QIcon> FIcons;
};

}  // namespace dravik
