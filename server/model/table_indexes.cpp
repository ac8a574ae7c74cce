#include "server/model/table_indexes.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "platform/ascii.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

constexpr auto kTypeNames = std::to_array<std::string_view>({"itString", "itNumber", "itXmlString", "itAny"});

}  // namespace

const TTableIndex* TTableIndexes::FindByColumn(std::string_view aColumnName, TIndexType aIndexType) const {
  const auto found = std::ranges::find_if(FIndexes, [&](const TTableIndex& aIndex) {
    return SameText(aIndex.FColumns, aColumnName) && (aIndexType == itAny || aIndex.FIndexType == aIndexType);
  });
  return found == FIndexes.end() ? nullptr : &*found;
}

nlohmann::ordered_json TTableIndexes::ToJSON() const {
  auto indexes = nlohmann::ordered_json::array();
  for (const TTableIndex& index : FIndexes) {
    indexes.push_back({{"Name", ReplaceAll(index.FName, "#", "_")},
                       {"Columns", index.FColumns},
                       {"Expression", index.FExpression},
                       {"IsUnique", index.FIsUnique}});
  }
  return indexes;
}

TTableIndexesBuilder& TTableIndexesBuilder::AddIndex(std::string_view aName, std::string_view aColumns,
                                                     std::string_view aExpression, TIndexType aIndexType,
                                                     bool aIsUnique) {
  Logger().Log(llDebug, "Index found: Name={}, Columns={}, Expression={}, Type={}, Unique={}", aName,
               aColumns, aExpression, kTypeNames.at(aIndexType), aIsUnique ? "True" : "False");
  FIndexes.push_back({std::string(aName), std::string(aColumns),
                      std::string(aExpression.empty() ? aColumns : aExpression), aIndexType, aIsUnique});
  return *this;
}

TTableIndexesPtr TTableIndexesBuilder::Build() const {
  return std::make_shared<const TTableIndexes>(FIndexes);
}

}  // namespace dravik
