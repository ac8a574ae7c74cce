#include "tests/support/engine/memory_provider.h"

#include <algorithm>

#include "platform/ascii.h"
#include "samples/parameter_tables.h"
#include "server/sql/sql_parser.h"

namespace dravik::test {
namespace {

std::string EscapedForXml(std::string_view aText) {
  return ReplaceAll(ReplaceAll(ReplaceAll(aText, "&", "&amp;"), "<", "&lt;"), "\"", "&quot;");
}

// The ids are those of batches, and mean nothing: a batch is known by its running number.
class TBatchList final : public IIdList {
 public:
  explicit TBatchList(int aCount) : FLeft(aCount) {}

  bool Next() override { return FLeft-- > 0; }
  std::string GetId() const override { return {}; }

 private:
  int FLeft;
};

}  // namespace

std::string AsXml(const samples::TRecord& aRecord) {
  std::string xml = fmt::format("<row id=\"{}\">", EscapedForXml(aRecord.FId));
  int fieldNumber = 0;
  for (const std::string_view field : Split(aRecord.FContent, samples::kFieldMark)) {
    ++fieldNumber;
    int valueNumber = 0;
    for (const std::string_view value : Split(field, samples::kValueMark)) {
      ++valueNumber;
      std::vector<std::string_view> subValues = Split(value, samples::kSubValueMark);
      if (subValues.empty()) subValues.emplace_back();
      for (std::size_t place = 0; place < subValues.size(); ++place) {
        xml += fmt::format("<c{}", fieldNumber);
        // As T24 writes them: a sub-value of the first value has "s" alone.
        if (valueNumber > 1) xml += fmt::format(" m=\"{}\"", valueNumber);
        if (place > 0) xml += fmt::format(" s=\"{}\"", place + 1);
        xml += fmt::format(">{}</c{}>", EscapedForXml(subValues[place]), fieldNumber);
      }
    }
  }
  return xml + "</row>";
}

TMemoryTable TMemoryTable::Of(samples::TTable aTable, std::string aRecType) {
  if (aRecType.starts_with("XML")) {
    for (samples::TRecord& record : aTable.FRecords) record.FContent = AsXml(record);
  }
  const auto count = static_cast<int>(aTable.FRecords.size());
  return {.FName = std::move(aTable.FName),
          .FApplication = std::move(aTable.FApplication),
          .FRecType = std::move(aRecType),
          .FCount = count,
          .FRecordAt = [records = std::move(aTable.FRecords)](int index) { return records.at(index); }};
}

TMemoryProvider::TMemoryProvider(const TAlias& aAlias, TProviderContext& aContext,
                                 std::shared_ptr<const TMemoryTables> aTables)
    : TAbstractProvider(aAlias, aContext), FMemoryTables(std::move(aTables)) {}

void TMemoryProvider::InitializeProvider() {
  CacheTables([this] {
    TT24Tables tables;
    for (const TMemoryTable& table : *FMemoryTables)
      tables.Add(TT24Table::Named(table.FName, table.FRecType));
    return tables;
  });
}

TT24RecordPtr TMemoryProvider::GetRecord(std::string_view aTableName, std::string_view aId) {
  for (const TT24RecordPtr& record : GetRecords(aTableName)) {
    if (record->GetId() == aId) return record;
  }
  return nullptr;
}

TT24Records TMemoryProvider::GetRecords(std::string_view aTableName) {
  TT24Records records;
  const auto add = [&records](const samples::TRecord& record) {
    records.Add({.FRecordType = rtJbase, .FId = record.FId, .FContent = record.FContent});
  };
  if (aTableName == "F.STANDARD.SELECTION") {
    for (const TMemoryTable& table : *FMemoryTables) add(samples::StandardSelection(table.FApplication));
    return records;
  }
  static const std::vector<samples::TTable> parameterTables = samples::ParameterTables();
  for (const samples::TTable& table : parameterTables) {
    if (table.FName == aTableName) std::ranges::for_each(table.FRecords, add);
  }
  return records;
}

void TMemoryProvider::Select() {
  const TSQLParser& statement = Job().GetParsedSQL();
  if (!statement.Where().empty() || Job().IsSorted())
    throw Exception("Tables in memory are only read whole.");
  FSelectedTable = &*std::ranges::find(*FMemoryTables, JobTable().FT24Name, &TMemoryTable::FName);
  if (FSelectedTable->FOnSelect) FSelectedTable->FOnSelect(Job());
  FSelectedCount = FSelectedTable->FCount;
}

std::unique_ptr<IIdList> TMemoryProvider::SelectIds() {
  Select();
  if (Job().GetMaxRows() > 0) FSelectedCount = std::min(FSelectedCount, Job().GetMaxRows());
  const int batchSize = FSelectedTable->FBatchSize;
  return std::make_unique<TBatchList>((FSelectedCount + batchSize - 1) / batchSize);
}

void TMemoryProvider::ReadRecords(TT24RawRecord& aElement) {
  const int first = aElement.FIndex * FSelectedTable->FBatchSize;
  const int end = std::min(first + FSelectedTable->FBatchSize, FSelectedCount);
  std::vector<TT24RawRecord> batch;
  batch.reserve(end - first);
  for (int index = first; index < end; ++index) {
    samples::TRecord record = FSelectedTable->FRecordAt(index);
    batch.push_back({.FRecordType = aElement.FRecordType,
                     .FId = std::move(record.FId),
                     .FIndex = index,
                     .FContent = std::move(record.FContent)});
  }
  Job().Enqueue(batch);
}

void TMemoryProvider::ExecuteAsSingleStatement() {
  Select();
  const TFieldList& fields = Job().GetParsedSQL().Fields();
  if (fields.size() != 1 || fields[0].FieldKind() != fkAggCnt)
    throw Exception("Tables in memory only count.");
  TConsumerRecord row(1);
  row.SetFieldValue(0, std::to_string(FSelectedCount));
  Job().Consume(row);
}

}  // namespace dravik::test
