#include "server/model/tables.h"

#include <algorithm>

#include "server/sql/naming.h"

namespace dravik {

TT24Table TT24Table::Named(std::string_view aT24Name, std::string_view aRecType, std::string_view aDBName) {
  return {.FT24Name = std::string(aT24Name),
          .FDBName = std::string(aDBName),
          .FODBCName = T24ToSQLName(aT24Name),
          .FRecType = std::string(aRecType),
          .FAppName = T24TableBaseName(aT24Name)};
}

void TT24Tables::Add(TT24Table aTable) {
  const std::string key = aTable.FODBCName;
  FList.insert_or_assign(key, std::move(aTable));
}

const TT24Table& TT24Tables::Find(std::string_view aName) const {
  if (const TT24Table* table = TryFind(aName)) return *table;
  throw ETableNotFound("Table \"{}\" not found", aName);
}

const TT24Table* TT24Tables::TryFind(std::string_view aName) const {
  // "#" stands for "$" in a name that is written where a "$" would end a word.
  const auto found = FList.find(T24ToSQLName(SQLToT24Name(aName)));
  return found == FList.end() ? nullptr : &found->second;
}

std::vector<TT24Table> TT24Tables::GetAll() const {
  std::vector<TT24Table> all;
  all.reserve(FList.size());
  for (const auto& [name, table] : FList) all.push_back(table);
  std::ranges::sort(all, {}, &TT24Table::FT24Name);
  return all;
}

}  // namespace dravik
