#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/query/catalog/catalog_loader.h"
#include "desktop/query/catalog/db_object.h"

namespace dravik {

struct TExplorerNode;
using TExplorerNodes = std::vector<std::shared_ptr<TExplorerNode>>;

// A node of the explorer; its parent owns it. A loader that still works for it is stopped when it ends.
struct TExplorerNode : std::enable_shared_from_this<TExplorerNode> {
  TExplorerNode(TQXDBObjectType aKind, std::shared_ptr<TQXDBObject> aObj)
      : FKind(aKind), FObj(std::move(aObj)) {}
  ~TExplorerNode() { FLoader.request_stop(); }

  // Whether it has children that a loader must still fetch, and no loader is on its way.
  bool NeedsLoading() const;
  bool IsLoading() const { return FLoader.stop_possible(); }
  // The nearest node of that kind, from this one upwards; null when there is none.
  TExplorerNode* Ancestor(TQXDBObjectType aKind);

  void SetChildren(TExplorerNodes aChildren);
  // Shows the children whose names match FFilter; a folder's details then say how many those are.
  void ApplyFilter();

  const TQXDBObjectType FKind;
  const std::shared_ptr<TQXDBObject> FObj;
  std::string FFilter;  // a regular expression, for object folders
  TExplorerNode* FParent = nullptr;
  TExplorerNodes FChildren;
  std::vector<TExplorerNode*> FShown;
  int FRow = 0;  // among its parent's FShown
  std::stop_source FLoader{std::nostopstate};
};

// The children for each kind of node, made from what a loader has read. Any thread may make them.
TExplorerNodes MakeCatalogNodes(const std::vector<std::string>& aCatalogs);
TExplorerNodes MakeObjectNodes(const std::vector<TCatalogObject>& aObjects,
                               const std::optional<std::string>& aCatalog);
TExplorerNodes MakeTableFolders();
TExplorerNodes MakeFieldNodes(const std::vector<TQXDBField>& aFields);
TExplorerNodes MakeIndexNodes(const std::vector<TIndexRow>& aRows);
TExplorerNodes MakeParameterNodes(const std::vector<TQXDBParameter>& aParameters);

}  // namespace dravik
