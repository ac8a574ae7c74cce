#pragma once

#include <fmt/core.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/engine/test_engine.h"

namespace dravik::test {

// A record in which "^", "]" and "\" stand for the field, value and sub-value marks, and "~" for the item
// mark.
inline samples::TRecord Record(std::string aId, std::string aContent) {
  std::ranges::replace(aContent, '~', '\xFF');
  std::ranges::replace(aContent, '^', samples::kFieldMark);
  std::ranges::replace(aContent, ']', samples::kValueMark);
  std::ranges::replace(aContent, '\\', samples::kSubValueMark);
  return {std::move(aId), std::move(aContent)};
}

// aColumns follow "@ID".
inline TMemoryTable Table(const std::string& aName, std::vector<samples::TColumn> aColumns,
                          std::vector<samples::TRecord> aRecords, std::string aRecType = "JBASE") {
  aColumns.insert(aColumns.begin(), {"@ID", 0});
  return TMemoryTable::Of({aName, {.FName = aName, .FColumns = std::move(aColumns)}, std::move(aRecords)},
                          std::move(aRecType));
}

// Record n has the id "K<n>", the integer N = n and n % 4 values "<n>.1", "<n>.2" ... in the column M.
inline TMemoryTable NumbersTable(const std::string& aName, int aCount) {
  TMemoryTable table = Table(aName, {{"N", 1, "", "I"}, {"M", 2, "", "99L", true}}, {});
  table.FCount = aCount;
  table.FRecordAt = [](int index) {
    std::string content = fmt::format("{}^", index);
    for (int value = 1; value <= index % 4; ++value) {
      content += fmt::format("{}{}.{}", value > 1 ? "]" : "", index, value);
    }
    return Record(fmt::format("K{}", index), content);
  };
  return table;
}

}  // namespace dravik::test
