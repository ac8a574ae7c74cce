#include "desktop/query/explorer/explorer_model.h"

#include <QFont>

#include "desktop/controls/look.h"
#include "platform/ascii.h"

namespace dravik {
namespace {

constexpr std::array kImageNames = {
    "DATABASE",       "CATALOG",       "SCHEMA",        "GT_FOLDER",   "TABLE",       "VIEW",
    "PROCEDURE",      "FUNCTION",      "FIELD",         "FIELD_XTYPE", "INDEX",       "INDEX_BTREE",
    "INDEX_HASH",     "INDEX_CONTENT", "INDEX_PRIMARY", "SYNONYM",     "SP_PARAM_IN", "SP_PARAM_OUT",
    "SP_PARAM_INOUT", "SP_PARAM_RTN",  "GT_HOURGLASS"};
constexpr std::array kTitles = {"Name", "Details", "Description"};

bool NamedBefore(const std::shared_ptr<TExplorerNode>& aLeft, const std::shared_ptr<TExplorerNode>& aRight) {
  return TLessIgnoringCase()(aLeft->FObj->FName, aRight->FObj->FName);
}

QString FolderHint(const TExplorerNode& aFolder) {
  if (aFolder.FFilter.empty()) return "Press F2 to set RegEx filter, DEL to remove it.";
  const QString hint = "Filter: " + QString::fromStdString(aFolder.FFilter);
  return hint.contains('<') ? "<qt>" + hint.toHtmlEscaped() : hint;
}

}  // namespace

TExplorerModel::TExplorerModel(QObject* aParent) : QAbstractItemModel(aParent) {
  for (const char* name : kImageNames) FImages.append(LoadIcon(name));
}

void TExplorerModel::SetDatabases(const std::vector<TDatabasePtr>& aDatabases) {
  TExplorerNodes nodes;
  for (const TDatabasePtr& database : aDatabases) {
    // The objects of a database without catalogues lived in its old nodes only.
    if (!database->Info().FHasCatalogs) database->FObjectsLoaded = false;
    database->RestoreLook();
    nodes.push_back(std::make_shared<TExplorerNode>(otDatabase, database));
    nodes.back()->SetChildren(MakeCatalogNodes(database->Info().FCatalogs));
  }
  std::ranges::stable_sort(nodes, NamedBefore);
  beginResetModel();
  FRoot.SetChildren(std::move(nodes));
  endResetModel();
}

TExplorerNode& TExplorerModel::AddDatabase(const TDatabasePtr& aDatabase) {
  const auto node = std::make_shared<TExplorerNode>(otDatabase, aDatabase);
  TExplorerNodes nodes = FRoot.FChildren;
  const auto place = std::ranges::find_if(nodes, [&](const auto& other) { return NamedBefore(node, other); });
  const auto row = static_cast<int>(place - nodes.begin());
  nodes.insert(place, node);
  beginInsertRows({}, row, row);
  FRoot.SetChildren(std::move(nodes));
  endInsertRows();
  return *node;
}

void TExplorerModel::RemoveDatabase(const TExplorerNode& aNode) {
  const int row = aNode.FRow;
  beginRemoveRows({}, row, row);
  const auto leaving = FRoot.FChildren[row];
  FRoot.FChildren.erase(FRoot.FChildren.begin() + row);
  FRoot.ApplyFilter();
  endRemoveRows();
}

TExplorerNode* TExplorerModel::FindDatabase(const TDatabasePtr& aDatabase) const {
  const auto found = std::ranges::find(FRoot.FShown, aDatabase, &TExplorerNode::FObj);
  return found == FRoot.FShown.end() ? nullptr : *found;
}

void TExplorerModel::SetChildren(TExplorerNode& aNode, TExplorerNodes aChildren) {
  if (!aNode.FShown.empty()) {
    beginRemoveRows(IndexOf(aNode), 0, static_cast<int>(aNode.FShown.size()) - 1);
    aNode.FShown.clear();
    endRemoveRows();
  }
  // How many rows will come is known only once the filter has run.
  aNode.SetChildren(std::move(aChildren));
  if (auto shown = std::exchange(aNode.FShown, {}); !shown.empty()) {
    beginInsertRows(IndexOf(aNode), 0, static_cast<int>(shown.size()) - 1);
    aNode.FShown = std::move(shown);
    endInsertRows();
  }
  Changed(aNode);
}

void TExplorerModel::Changed(const TExplorerNode& aNode) {
  emit dataChanged(IndexOf(aNode), IndexOf(aNode, columnCount() - 1));
}

TExplorerNode* TExplorerModel::NodeAt(const QModelIndex& aIndex) const {
  return static_cast<TExplorerNode*>(aIndex.internalPointer());
}

const TExplorerNode& TExplorerModel::OrRoot(const QModelIndex& aIndex) const {
  return aIndex.isValid() ? *NodeAt(aIndex) : FRoot;
}

QModelIndex TExplorerModel::IndexOf(const TExplorerNode& aNode, int aColumn) const {
  return &aNode == &FRoot ? QModelIndex() : createIndex(aNode.FRow, aColumn, &aNode);
}

QModelIndex TExplorerModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  return hasIndex(aRow, aColumn, aParent) ? IndexOf(*OrRoot(aParent).FShown[aRow], aColumn) : QModelIndex();
}

QModelIndex TExplorerModel::parent(const QModelIndex& aChild) const {
  return aChild.isValid() ? IndexOf(*NodeAt(aChild)->FParent) : QModelIndex();
}

int TExplorerModel::rowCount(const QModelIndex& aParent) const {
  return aParent.column() > 0 ? 0 : static_cast<int>(OrRoot(aParent).FShown.size());
}

int TExplorerModel::columnCount(const QModelIndex& /*aParent*/) const {
  return kTitles.size();
}

bool TExplorerModel::hasChildren(const QModelIndex& aParent) const {
  return rowCount(aParent) > 0 || (aParent.column() == 0 && NodeAt(aParent)->NeedsLoading());
}

QVariant TExplorerModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  const TExplorerNode& node = *NodeAt(aIndex);
  const TQXDBObject& object = *node.FObj;
  const bool isName = aIndex.column() == 0;
  switch (aRole) {
    case Qt::DisplayRole:
      return QString::fromStdString(isName                 ? object.FName
                                    : aIndex.column() == 1 ? object.Details()
                                                           : object.FDescription);
    case Qt::EditRole:
      return QString::fromStdString(node.FFilter);
    case Qt::DecorationRole:
      return isName ? FImages.value(object.ImageIndex()) : QVariant();
    case Qt::ForegroundRole:
      return isName ? QVariant() : colors::kMutedText;
    case Qt::ToolTipRole:
      return node.FKind == otObjectType ? FolderHint(node) : QVariant();
    case Qt::FontRole: {
      if (!isName || node.FFilter.empty()) return {};
      QFont font;
      font.setBold(true);
      return font;
    }
    default:
      return {};
  }
}

bool TExplorerModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole) {
  if (aRole != Qt::EditRole || !flags(aIndex).testFlag(Qt::ItemIsEditable)) return false;
  TExplorerNode& folder = *NodeAt(aIndex);
  const std::string filter = aValue.toString().toStdString();
  if (std::exchange(folder.FFilter, filter) != filter) SetChildren(folder, folder.FChildren);
  return true;
}

QVariant TExplorerModel::headerData(int aSection, Qt::Orientation /*aOrientation*/, int aRole) const {
  return aRole == Qt::DisplayRole ? kTitles.at(aSection) : QVariant();
}

Qt::ItemFlags TExplorerModel::flags(const QModelIndex& aIndex) const {
  const bool isFolder = aIndex.column() == 0 && NodeAt(aIndex)->FKind == otObjectType;
  return QAbstractItemModel::flags(aIndex).setFlag(Qt::ItemIsEditable, isFolder);
}

}  // namespace dravik
