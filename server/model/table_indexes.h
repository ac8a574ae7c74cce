#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// How the indexed value compares. itAny is for searches only.
enum TIndexType { itString, itNumber, itXmlString, itAny };

struct TTableIndex {
  std::string FName;
  std::string FColumns;     // the column that it serves, in SQL form
  std::string FExpression;  // what to write in place of the column; for an XML index, a path such as /row/c5
  TIndexType FIndexType = itString;
  bool FIsUnique = false;
};

// The indexes that a database holds on one table. Immutable, so any number of threads may share it.
class TTableIndexes {
 public:
  TTableIndexes() = default;
  explicit TTableIndexes(std::vector<TTableIndex> aIndexes) : FIndexes(std::move(aIndexes)) {}

  // The first index of that type on the column, whose case is ignored; else null.
  const TTableIndex* FindByColumn(std::string_view aColumnName, TIndexType aIndexType) const;

  // An array of objects with "Name", "Columns", "Expression" and "IsUnique".
  nlohmann::ordered_json ToJSON() const;

 private:
  std::vector<TTableIndex> FIndexes;
};

using TTableIndexesPtr = std::shared_ptr<const TTableIndexes>;

class TTableIndexesBuilder {
 public:
  // An empty expression stands for the column itself.
  TTableIndexesBuilder& AddIndex(std::string_view aName, std::string_view aColumns,
                                 std::string_view aExpression, TIndexType aIndexType, bool aIsUnique);
  TTableIndexesPtr Build() const;

 private:
  std::vector<TTableIndex> FIndexes;
};

}  // namespace dravik
