#include "bench/engine/ledger.h"

#include <fmt/core.h>

#include <array>
#include <random>

#include "samples/record_builder.h"

namespace dravik::bench {
namespace {

constexpr int kFieldCount = 40;

// The formats repeat along the record. Every second field is selected; of the others, some are multi-valued.
samples::TColumn Column(int aNumber) {
  constexpr std::array kFormats = {"35L", "I", "F", "35L", "D", "35L", "F", "I", "35L", "D.YYMMDDHHNN"};
  return {.FName = fmt::format("C{}", aNumber),
          .FNumber = aNumber,
          .FFormat = kFormats[(aNumber - 1) / 2 % kFormats.size()],
          .FIsMultiValue = aNumber % 8 == 0};
}

std::string Value(const std::string& aFormat, std::mt19937& aRandom) {
  constexpr std::array kWords = {"Harbour", "Müller", "GBP", "Trading & Co", "Quay Street", "LIVE", "Liège"};
  const auto below = [&](unsigned limit) { return aRandom() % limit; };
  if (aFormat == "I") return std::to_string(below(10'000'000));
  if (aFormat == "F")
    return fmt::format("{}{}.{:02}", below(4) == 0 ? "-" : "", below(1'000'000), below(100));
  const std::string day = fmt::format("{:02}{:02}{:02}", below(25), 1 + below(12), 1 + below(28));
  if (aFormat == "D") return "20" + day;
  if (aFormat.starts_with("D.")) return fmt::format("{}{:02}{:02}", day, below(24), below(60));
  return fmt::format("{} {}", kWords[below(kWords.size())], below(10'000));
}

samples::TRecord MakeRecord(int aIndex) {
  std::mt19937 random(aIndex);
  std::vector<std::string> fields;
  for (int number = 1; number <= kFieldCount; ++number) {
    const samples::TColumn column = Column(number);
    std::vector<std::string> values(column.FIsMultiValue ? 1 + random() % 3 : 1);
    for (std::string& value : values) value = Value(column.FFormat, random);
    fields.push_back(samples::JoinValues(values));
  }
  return samples::MakeRecord(LedgerId(aIndex), fields);
}

}  // namespace

std::string LedgerId(int aIndex) {
  return "AC" + std::to_string(100'000'000 + aIndex);
}

test::TMemoryTable LedgerTable(const std::string& aName, int aCount, const std::string& aRecType) {
  samples::TTable distinct{.FName = aName, .FApplication = {.FName = aName, .FColumns = {{"@ID", 0}}}};
  for (int number = 1; number <= kFieldCount; ++number)
    distinct.FApplication.FColumns.push_back(Column(number));
  for (int index = 0; index < kDistinctRecords; ++index) distinct.FRecords.push_back(MakeRecord(index));

  test::TMemoryTable table = test::TMemoryTable::Of(std::move(distinct), aRecType);
  table.FCount = aCount;
  table.FRecordAt = [stored = std::move(table.FRecordAt)](int index) {
    return samples::TRecord{LedgerId(index), stored(index % kDistinctRecords).FContent};
  };
  return table;
}

std::vector<samples::TColumn> SelectedColumns() {
  std::vector<samples::TColumn> columns;
  for (int number = 1; columns.size() < 19; number += 2) columns.push_back(Column(number));
  return columns;
}

std::string LedgerQuery(const std::string& aTableName) {
  std::string list = "_ID";
  for (const samples::TColumn& column : SelectedColumns()) list += ", " + column.FName;
  return fmt::format("select {} from {}", list, aTableName);
}

}  // namespace dravik::bench
