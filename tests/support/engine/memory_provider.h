#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "samples/table.h"
#include "server/providers/abstract_provider.h"

namespace dravik::test {

// A record as a relational database stores it: <row id="..."><c1>...</c1><c2 m="2">...</c2></row>.
std::string AsXml(const samples::TRecord& aRecord);

// One table of a data source in memory. Its records are made when they are read, so it can be of any size.
struct TMemoryTable {
  // The records of aTable, stored as aRecType: "JBASE", "XML", "BLOB" ...
  static TMemoryTable Of(samples::TTable aTable, std::string aRecType = "JBASE");

  std::string FName;  // such as "FBNK.ACCOUNT"
  samples::TApplication FApplication;
  std::string FRecType = "JBASE";
  int FCount = 0;
  // The id and the stored content of a record, from 0. Called on many threads at once; what it raises is a
  // failure of the back end.
  std::function<samples::TRecord(int aIndex)> FRecordAt;
  int FBatchSize = 100;  // records for each selected id
  // If set, called on the job's own thread before anything is selected.
  std::function<void(IJobInfo&)> FOnSelect;
};

using TMemoryTables = std::vector<TMemoryTable>;

// A provider whose back end is the given tables beside the sample bank's parameter tables. It selects all
// records up to the row limit, and its only aggregate is the count; it refuses WHERE and ORDER BY.
class TMemoryProvider final : public TAbstractProvider {
 public:
  TMemoryProvider(const TAlias& aAlias, TProviderContext& aContext,
                  std::shared_ptr<const TMemoryTables> aTables);

  TT24RecordPtr GetRecord(std::string_view aTableName, std::string_view aId) override;
  TT24Records GetRecords(std::string_view aTableName) override;

 private:
  void InitializeProvider() override;
  std::unique_ptr<IIdList> SelectIds() override;
  void ReadRecords(TT24RawRecord& aElement) override;
  void ExecuteAsSingleStatement() override;

  void Select();

  const std::shared_ptr<const TMemoryTables> FMemoryTables;
  const TMemoryTable* FSelectedTable = nullptr;
  int FSelectedCount = 0;
};

}  // namespace dravik::test
