#include "desktop/query/explorer/explorer_nodes.h"

#include <span>

#include "platform/regex.h"

namespace dravik {
namespace {

TExplorerNode& AddNode(TExplorerNodes& aNodes, TQXDBObjectType aKind, std::string aName,
                       TQXDBImageIndex aImage, std::string aDetails = {}) {
  return *aNodes.emplace_back(std::make_shared<TExplorerNode>(
      aKind, std::make_shared<TQXDBObject>(std::move(aName), aImage, std::move(aDetails))));
}

// Hands aAction each run of neighbours that agree in aMember.
template <typename TRow, typename TMember, typename TAction>
void ForEachGroup(std::span<const TRow> aRows, TMember TRow::*aMember, TAction aAction) {
  for (auto first = aRows.begin(); first != aRows.end();) {
    const auto last =
        std::find_if(first, aRows.end(), [&](const TRow& row) { return row.*aMember != (*first).*aMember; });
    aAction(std::span(first, last));
    first = last;
  }
}

TExplorerNodes MakeFolderNodes(std::span<const TCatalogObject> aObjects,
                               const std::optional<std::string>& aCatalog) {
  TExplorerNodes folders;
  ForEachGroup(aObjects, &TCatalogObject::FFolder, [&](std::span<const TCatalogObject> group) {
    const TObjectFolder& folder = group.front().FFolder;
    TExplorerNodes items;
    for (const TCatalogObject& object : group) {
      const auto schema = object.FSchema.empty() ? std::nullopt : std::optional(object.FSchema);
      const auto item =
          std::make_shared<TQXDBItem>(TObjectName{aCatalog, schema, object.FName}, folder.FImage);
      item->FDescription = object.FDescription;
      items.push_back(std::make_shared<TExplorerNode>(folder.FKind, item));
    }
    AddNode(folders, otObjectType, std::string(folder.FCaption), iiFolder).SetChildren(std::move(items));
  });
  return folders;
}

// An expression that is not valid matches nothing.
std::vector<TExplorerNode*> Matching(const TExplorerNodes& aNodes, const std::string& aFilter) {
  std::vector<TExplorerNode*> nodes;
  try {
    const auto pattern = aFilter.empty() ? std::nullopt : std::optional<TRegex>(std::in_place, aFilter);
    for (const auto& node : aNodes) {
      if (!pattern || pattern->IsMatch(node->FObj->FName)) nodes.push_back(node.get());
    }
  } catch (const ERegexError&) {
    nodes.clear();
  }
  return nodes;
}

}  // namespace

bool TExplorerNode::NeedsLoading() const {
  constexpr std::array kLoadedKinds = {otDatabase,        otCatalog,   otTable,   otTableFieldGroup,
                                       otTableIndexGroup, otProcedure, otFunction};
  return std::ranges::count(kLoadedKinds, FKind) > 0 && !FObj->FObjectsLoaded && !IsLoading();
}

TExplorerNode* TExplorerNode::Ancestor(TQXDBObjectType aKind) {
  TExplorerNode* node = this;
  while (node && node->FKind != aKind) node = node->FParent;
  return node;
}

void TExplorerNode::SetChildren(TExplorerNodes aChildren) {
  FChildren = std::move(aChildren);
  for (const auto& child : FChildren) child->FParent = this;
  ApplyFilter();
}

void TExplorerNode::ApplyFilter() {
  FShown = Matching(FChildren, FFilter);
  for (int row = 0; TExplorerNode * child : FShown) child->FRow = row++;
  if (FKind == otObjectType || FKind == otTableFieldGroup || FKind == otTableIndexGroup) {
    FObj->UpdateDetails(fmt::format("{} items", FShown.size()));
  }
}

TExplorerNodes MakeCatalogNodes(const std::vector<std::string>& aCatalogs) {
  TExplorerNodes nodes;
  for (const std::string& name : aCatalogs) AddNode(nodes, otCatalog, name, iiCatalog);
  return nodes;
}

TExplorerNodes MakeObjectNodes(const std::vector<TCatalogObject>& aObjects,
                               const std::optional<std::string>& aCatalog) {
  if (std::ranges::all_of(aObjects, &std::string::empty, &TCatalogObject::FSchema)) {
    return MakeFolderNodes(aObjects, aCatalog);
  }
  TExplorerNodes schemas;
  ForEachGroup(std::span(aObjects), &TCatalogObject::FSchema, [&](std::span<const TCatalogObject> group) {
    const std::string& name = group.front().FSchema;
    AddNode(schemas, otSchema, name.empty() ? "<Default Schema>" : name, iiSchema)
        .SetChildren(MakeFolderNodes(group, aCatalog));
  });
  return schemas;
}

TExplorerNodes MakeTableFolders() {
  TExplorerNodes nodes;
  AddNode(nodes, otTableFieldGroup, "Fields", iiFolder);
  AddNode(nodes, otTableIndexGroup, "Indexes", iiFolder);
  return nodes;
}

TExplorerNodes MakeFieldNodes(const std::vector<TQXDBField>& aFields) {
  TExplorerNodes nodes;
  for (const TQXDBField& field : aFields) {
    AddNode(nodes, otTableField, field.FName, field.FNativeDataType ? iiField : iiFieldXType, field.FDetails);
  }
  return nodes;
}

TExplorerNodes MakeIndexNodes(const std::vector<TIndexRow>& aRows) {
  constexpr std::array kImages = {iiIndexBTree, iiIndexHash, iiIndexContent, iiIndex};
  constexpr std::array kCollations = {"", "Ascending", "Descending"};
  TExplorerNodes indexes;
  ForEachGroup(std::span(aRows), &TIndexRow::FIndexName, [&](std::span<const TIndexRow> group) {
    const TIndexRow& index = group.front();
    if (index.FIndexName.empty()) return;
    TExplorerNodes columns;
    for (const TIndexRow& row : group) {
      AddNode(columns, otIndexField, row.FColumnName, iiField, kCollations.at(row.FCollation));
    }
    AddNode(indexes, otTableIndex, index.FIndexName,
            index.FPrimary ? iiIndexPrimary : kImages.at(index.FType), index.FUnique ? "Unique" : "")
        .SetChildren(std::move(columns));
  });
  return indexes;
}

TExplorerNodes MakeParameterNodes(const std::vector<TQXDBParameter>& aParameters) {
  constexpr std::array kImages = {iiUnknown, iiParamIn, iiParamOut, iiParamInOut, iiParamRtn};
  TExplorerNodes nodes;
  for (const TQXDBParameter& parameter : aParameters) {
    AddNode(nodes, otParameter, parameter.FName, kImages.at(parameter.FParamType), parameter.FDetails)
        .FObj->FDescription = parameter.FDescription;
  }
  return nodes;
}

}  // namespace dravik
