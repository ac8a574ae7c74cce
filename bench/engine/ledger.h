#pragma once

#include <string>
#include <vector>

#include "samples/table.h"
#include "tests/support/engine/memory_provider.h"

// The table that the engine is measured on: records of 40 fields, of which a query takes the id and 19 more.
namespace dravik::bench {

// Record n has the content of record n % kDistinctRecords, so that a table of millions takes no memory.
constexpr int kDistinctRecords = 4096;

std::string LedgerId(int aIndex);
// aRecType is "JBASE" or "XML".
test::TMemoryTable LedgerTable(const std::string& aName, int aCount, const std::string& aRecType);

// Behind the id: texts, integers, amounts, dates and a time stamp.
std::vector<samples::TColumn> SelectedColumns();
std::string LedgerQuery(const std::string& aTableName);

}  // namespace dravik::bench
