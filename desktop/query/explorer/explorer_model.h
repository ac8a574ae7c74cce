#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include "desktop/query/explorer/explorer_nodes.h"

namespace dravik {

// The explorer's nodes as the columns "Name", "Details" and "Description". What can be edited is the filter
// of an object folder, in place of its name.
class TExplorerModel final : public QAbstractItemModel {
 public:
  explicit TExplorerModel(QObject* aParent = nullptr);

  // The databases stand in the order of their names.
  void SetDatabases(const std::vector<TDatabasePtr>& aDatabases);
  TExplorerNode& AddDatabase(const TDatabasePtr& aDatabase);
  void RemoveDatabase(const TExplorerNode& aNode);
  // Null when it has no node.
  TExplorerNode* FindDatabase(const TDatabasePtr& aDatabase) const;

  void SetChildren(TExplorerNode& aNode, TExplorerNodes aChildren);
  void Changed(const TExplorerNode& aNode);

  // Null for the invalid index.
  TExplorerNode* NodeAt(const QModelIndex& aIndex) const;
  QModelIndex IndexOf(const TExplorerNode& aNode, int aColumn = 0) const;

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& aChild) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  bool hasChildren(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole) override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;
  Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

 private:
  const TExplorerNode& OrRoot(const QModelIndex& aIndex) const;

  TExplorerNode FRoot{otUndefined, nullptr};
  QList<QIcon> FImages;  // by TQXDBImageIndex
};

}  // namespace dravik
