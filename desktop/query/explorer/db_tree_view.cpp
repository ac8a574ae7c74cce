#include "desktop/query/explorer/db_tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "desktop/controls/messages.h"

namespace dravik {
namespace {

TDatabasePtr DatabaseOf(TExplorerNode& aNode) {
  return std::static_pointer_cast<TQXADODatabase>(aNode.Ancestor(otDatabase)->FObj);
}

// The table or procedure that the node is, or lies in; for other nodes just the name.
TObjectName SubjectOf(TExplorerNode& aNode) {
  const TExplorerNode* table = aNode.Ancestor(otTable);
  const auto* item = dynamic_cast<const TQXDBItem*>((table ? table : &aNode)->FObj.get());
  return item ? item->FFullName : TObjectName{.FName = aNode.FObj->FName};
}

}  // namespace

// The reading of one node's children.
struct TQXDBTreeView::TLoad {
  // Null when the node has gone, or has been given up on, meanwhile.
  std::shared_ptr<TExplorerNode> Node() const { return FStop.stop_requested() ? nullptr : FNode.lock(); }

  // On the worker.
  TExplorerNodes Read(const TCatalogLoader& aLoader) {
    switch (FKind) {
      case otDatabase:
        FInfo = aLoader.LoadCatalogs();
        return FInfo.FHasCatalogs ? MakeCatalogNodes(FInfo.FCatalogs)
                                  : MakeObjectNodes(aLoader.LoadObjects({}), {});
      case otCatalog:
        return MakeObjectNodes(aLoader.LoadObjects(FSubject.FName), FSubject.FName);
      case otTable:
        return MakeTableFolders();
      case otTableFieldGroup:
        return MakeFieldNodes(aLoader.LoadFields(FSubject));
      case otTableIndexGroup:
        return MakeIndexNodes(aLoader.LoadIndexes(FSubject));
      default:
        return MakeParameterNodes(aLoader.LoadParameters(FSubject));
    }
  }

  std::weak_ptr<TExplorerNode> FNode;
  std::stop_token FStop;
  TQXDBObjectType FKind;
  TObjectName FSubject;
  TDatabaseInfo FInfo;
  TExplorerNodes FChildren;
};

TQXDBTreeView::TQXDBTreeView(QWidget* aParent)
    : TQXSearchTreeView(aParent), FModel(new TExplorerModel(this)) {
  setModel(FModel);
  SetNodeHeight(18);
  setUniformRowHeights(true);
  setEditTriggers(NoEditTriggers);
  setColumnWidth(0, 250);
  setColumnWidth(1, 100);
  header()->setStretchLastSection(true);
  connect(this, &QTreeView::expanded, this, &TQXDBTreeView::StartLoading);
}

TQXDBTreeView::~TQXDBTreeView() {
  const QSignalBlocker silence(this);
  FModel->SetDatabases({});
}

void TQXDBTreeView::SetDatabases(TQXDBDatabaseList* aDatabases) {
  if (FDatabases) FDatabases->disconnect(this);
  FDatabases = aDatabases;
  const auto rebuild = [this] {
    FModel->SetDatabases(FDatabases ? FDatabases->Databases() : std::vector<TDatabasePtr>());
    UpdateBreadcrumb();
    emit OnFocusChanged();
  };
  rebuild();
  if (!aDatabases) return;
  connect(aDatabases, &TQXDBDatabaseList::OnLoad, this, rebuild);
  connect(aDatabases, &TQXDBDatabaseList::OnAdd, this, [this](const TDatabasePtr& database) {
    FocusIndex(FModel->IndexOf(FModel->AddDatabase(database)));
  });
  connect(aDatabases, &TQXDBDatabaseList::OnModify, this, &TQXDBTreeView::DatabaseModified);
  connect(aDatabases, &TQXDBDatabaseList::OnDelete, this, &TQXDBTreeView::DatabaseDeleted);
}

TQXDBDatabaseList& TQXDBTreeView::Databases() const {
  if (!FDatabases) throw Exception("Database not attached");
  return *FDatabases;
}

void TQXDBTreeView::LoadDatabases() {
  Databases().Load();
}

void TQXDBTreeView::AddDatabase(const TDatabaseSettings& aSettings) {
  Databases().Add(aSettings);
}

void TQXDBTreeView::DeleteDatabase(const TDatabasePtr& aDatabase) {
  Databases().Remove(aDatabase);
}

void TQXDBTreeView::DatabaseModified(const TDatabasePtr& aDatabase) {
  TExplorerNode& node = *FModel->FindDatabase(aDatabase);
  if (!aDatabase->FObjectsLoaded) {
    // What is shown, or on its way, may come from where the old settings led.
    std::exchange(node.FLoader, std::stop_source(std::nostopstate)).request_stop();
    aDatabase->RestoreLook();
    collapse(FModel->IndexOf(node));
    FModel->SetChildren(node, {});
  }
  FModel->Changed(node);
  UpdateBreadcrumb();
}

void TQXDBTreeView::DatabaseDeleted(const TDatabasePtr& aDatabase) {
  const TExplorerNode& node = *FModel->FindDatabase(aDatabase);
  const int row = node.FRow;
  const bool wasFocused = FocusedDatabase() == aDatabase;
  if (wasFocused) FocusIndex({});
  FModel->RemoveDatabase(node);
  if (wasFocused) FocusIndex(FModel->index(std::min(row, FModel->rowCount() - 1), 0));
}

TQXDBObjectType TQXDBTreeView::FocusedObjectType() const {
  const TExplorerNode* node = FModel->NodeAt(currentIndex());
  return node ? node->FKind : otUndefined;
}

TDatabasePtr TQXDBTreeView::FocusedDatabase() const {
  TExplorerNode* node = FModel->NodeAt(currentIndex());
  return node ? DatabaseOf(*node) : nullptr;
}

void TQXDBTreeView::currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
  TQXSearchTreeView::currentChanged(aCurrent, aPrevious);
  emit OnFocusChanged();
}

void TQXDBTreeView::keyPressEvent(QKeyEvent* aEvent) {
  const bool onFolder = FocusedObjectType() == otObjectType;
  const QModelIndex name = currentIndex().siblingAtColumn(0);
  if (onFolder && aEvent->key() == Qt::Key_F2) {
    edit(name);
  } else if (onFolder && aEvent->key() == Qt::Key_Delete) {
    FModel->setData(name, QString(), Qt::EditRole);
  } else {
    TQXSearchTreeView::keyPressEvent(aEvent);
  }
}

void TQXDBTreeView::StartLoading(const QModelIndex& aIndex) {
  TExplorerNode& node = *FModel->NodeAt(aIndex);
  if (!node.NeedsLoading()) return;
  node.FLoader = std::stop_source();
  FModel->Changed(node);

  const auto load = std::make_shared<TLoad>(
      TLoad{node.weak_from_this(), node.FLoader.get_token(), node.FKind, SubjectOf(node)});
  const TCatalogLoader loader(*DatabaseOf(node), load->FStop, [this, load](std::string_view text) {
    QMetaObject::invokeMethod(this, [this, load, text = std::string(text)] { ShowProgress(*load, text); });
  });
  FLoaders.Start(
      "Explorer", [load, loader] { load->FChildren = load->Read(loader); },
      [this, load](const std::exception_ptr& error) { FinishLoading(*load, error); });
}

void TQXDBTreeView::ShowProgress(const TLoad& aLoad, const std::string& aText) {
  const auto node = aLoad.Node();
  if (!node || !node->IsLoading()) return;
  node->FObj->ShowProgress(aText);
  FModel->Changed(*node);
}

void TQXDBTreeView::FinishLoading(TLoad& aLoad, const std::exception_ptr& aError) {
  auto node = aLoad.Node();
  if (!node) return;
  node->FLoader = std::stop_source(std::nostopstate);
  node->FObj->RestoreLook();
  if (!aError) {
    if (node->FKind == otDatabase) DatabaseOf(*node)->SetInfo(std::move(aLoad.FInfo));
    node->FObj->FObjectsLoaded = true;
    FModel->SetChildren(*node, std::move(aLoad.FChildren));
    expand(FModel->IndexOf(*node));
    return;
  }
  collapse(FModel->IndexOf(*node));
  FModel->Changed(*node);
  bool handled = false;
  if (OnException) OnException(ErrorText(aError), handled);
  if (!handled) ShowError(this, ErrorText(aError), "DB Tree View");
}

}  // namespace dravik
