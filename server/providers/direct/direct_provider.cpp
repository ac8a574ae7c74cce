#include "server/providers/direct/direct_provider.h"

#include <utility>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"
#include "server/providers/direct/direct_tables.h"
#include "server/providers/direct/stored_record.h"
#include "server/providers/sql_builder/sql_builder.h"

namespace dravik {
namespace {

// A batch is read when it reaches the first limit or passes the second, which keeps its IN list short.
constexpr std::size_t kBatchRecords = 100;
constexpr std::size_t kBatchIdLength = 3000;

class TDirectIdList final : public IIdList {
 public:
  explicit TDirectIdList(std::unique_ptr<IDbRows> aRows) : FRows(std::move(aRows)) {}

  bool Next() override { return FRows->Next(); }
  std::string GetId() const override { return std::string(FRows->Value(0)); }
  int RecordSize() const override { return TextToIntDef(FRows->Value(1), 0); }

 private:
  const std::unique_ptr<IDbRows> FRows;
};

// The name is T24 data, which must not get to write SQL. A plain one stays bare, so that its case is ignored.
std::string SqlName(const TT24Table& aTable) {
  static const TRegex kPlainName(R"(^[A-Za-z][\w$#]*\z)");
  return kPlainName.IsMatch(aTable.FDBName) ? aTable.FDBName : QuotedStr(aTable.FDBName, '"');
}

}  // namespace

TDirectProvider::TDirectProvider(const TAlias& aAlias, TProviderContext& aContext, TConnectionPool& aPool,
                                 TDbConnector aConnector)
    : TAbstractProvider(aAlias, aContext), FPool(aPool), FConnector(std::move(aConnector)) {}

std::unique_ptr<IDbConnection> TDirectProvider::OpenConnection(const TOdbcAttributes& aLogin,
                                                               const std::stop_token& aStop) const {
  std::unique_ptr<IDbConnection> connection = FConnector(aLogin);
  connection->Query(TestStatement(), {}, aStop)->Next();
  return connection;
}

TConnectionRequest TDirectProvider::ConnectionRequest(std::stop_token aStop) {
  const auto checkConnection = [this, aStop](IDbConnection& connection) {
    try {
      return connection.Query(TestStatement(), {}, aStop)->Next();
    } catch (const std::exception&) {
      return false;
    }
  };
  return {.FAlias = GetAlias(),
          .FBuilder = [this, aStop] { return CreateConnection(aStop); },
          .FChecker = checkConnection,
          .FStop = aStop};
}

std::unique_ptr<IDbRows> TDirectProvider::OpenQuery(const std::string& aSql, const TDbParams& aParams) {
  return FPool.Execute(ConnectionRequest(StopToken()), aSql, aParams);
}

std::unique_ptr<IDbRows> TDirectProvider::ExecuteQuery(const std::string& aSql, const TDbParams& aParams) {
  Logger().Log(llDebug, "Executing query: {}", aSql);
  return OpenQuery(aSql, aParams);
}

void TDirectProvider::ExecutePrepared(const std::string& aSql, std::stop_token aStop) {
  FPool.ExecutePrepared(ConnectionRequest(std::move(aStop)), aSql);
}

std::string TDirectProvider::QualifiedName(const TT24Table& aTable) const {
  return GetSchema() + "." + SqlName(aTable);
}

void TDirectProvider::InitializeProvider() {
  CacheTables([this] {
    const std::string schema = GetSchema();
    if (DBTableExists("TAFJ_VOC")) {
      return TablesOfTafjVoc(
          *ExecuteQuery(fmt::format("SELECT ORCLFILENAME, RECID, ISBLOB FROM {}.TAFJ_VOC "
                                    "WHERE ISBLOB IN ('X', 'C', 'B') AND NOT(ORCLFILENAME IS NULL)",
                                    schema)));
    }
    TT24Tables tables = TablesOfStubFiles(*ExecuteQuery(
        fmt::format("SELECT ID, PATH, TYPE FROM {}.STUBFILES WHERE NOT(PATH IS NULL)", schema)));
    if (DBTableExists("VOC")) {
      Logger().Log(llDebug, "Selecting tables from VOC");
      MergeVoc(*ExecuteQuery(fmt::format("SELECT RECID, XMLRECORD FROM {}.VOC", schema)), tables);
    } else {
      Logger().Log(llDebug, "VOC table not found.");
    }
    return tables;
  });
}

TT24Table TDirectProvider::FindTable(std::string_view aTableName) {
  TT24Table table = TAbstractProvider::FindTable(aTableName);
  if ((table.FRecType == "X" || table.FRecType == "XML") && IsConcatTable(aTableName))
    table.FRecType = "XML_CONCAT";
  return table;
}

TT24RecordPtr TDirectProvider::GetRecord(std::string_view aTableName, std::string_view aId) {
  const TT24Table table = FindTable(aTableName);
  const TT24RecordType type = RecordTypeByName(table.FRecType);
  const auto rows = ExecuteQuery(BuildRecordSelect(table), {std::string(aId)});
  return rows->Next() && !rows->Value(1).empty() ? ToT24Record(StoredRecord(*rows, type)) : nullptr;
}

TT24Records TDirectProvider::GetRecords(std::string_view aTableName) {
  const TT24Table table = FindTable(aTableName);
  const TT24RecordType type = RecordTypeByName(table.FRecType);
  TT24Records records;
  const auto rows = ExecuteQuery(BuildTableSelect(table));
  while (rows->Next()) records.Add(StoredRecord(*rows, type));
  return records;
}

std::string TDirectProvider::BuildJobStatement() {
  return NewSQLBuilder(GetAlias().GetAliasType() + "_BUILDER_" + JobTable().FRecType)
      ->SetTableName(SqlName(JobTable()))
      .SetSchema(GetSchema())
      .SetMaxRows(Job().GetMaxRows())
      .SetSQL(Job().GetSQL())
      .SetFields(GetTableFields(Job().GetTableName()))
      .SetIndexes(GetTableIndexes(Job().GetTableName(), ""))
      .Build();
}

std::unique_ptr<IIdList> TDirectProvider::SelectIds() {
  const std::string sql = BuildJobStatement();
  Logger().Log(llDebug, "Selecting ids: {}", sql);
  return SelectIdList(sql);
}

std::unique_ptr<IIdList> TDirectProvider::SelectIdList(const std::string& aSql) {
  return std::make_unique<TDirectIdList>(OpenQuery(aSql));
}

void TDirectProvider::ReadRecords(TT24RawRecord& aElement) {
  TRecordBatch& batch = FBatches.Value();
  batch.FIdLength += aElement.FId.size();
  if (OnlyIdSelected()) {
    batch.FRead.push_back(std::move(aElement));
  } else if (const std::string id = aElement.FId;
             !batch.FWanted.try_emplace(id, std::move(aElement)).second) {
    throw Exception("Record \"{}\" was selected twice.", id);
  }
  if (batch.FWanted.size() + batch.FRead.size() >= kBatchRecords || batch.FIdLength > kBatchIdLength)
    FlushRecords();
}

// An id that is still wanted afterwards is that of a record deleted since the selection.
void TDirectProvider::FlushRecords() {
  TRecordBatch batch = std::exchange(FBatches.Value(), {});
  if (!batch.FWanted.empty()) ReadRecordsByIds(batch);
  if (!batch.FRead.empty()) Job().Enqueue(batch.FRead);
}

void TDirectProvider::ReadIntoBatch(const std::string& aSql, TRecordBatch& aBatch, bool aFreshConnection) {
  TConnectionRequest request = ConnectionRequest(StopToken());
  request.FFresh = aFreshConnection;
  const auto rows = FPool.Execute(request, aSql);
  while (rows->Next()) {
    const auto wanted = aBatch.FWanted.find(rows->Value(0));
    // A collation that ignores case or trailing blanks may give more than was asked for.
    if (wanted == aBatch.FWanted.end()) continue;
    wanted->second.FContent = StoredContent(*rows, wanted->second.FRecordType);
    aBatch.FRead.push_back(std::move(aBatch.FWanted.extract(wanted).mapped()));
  }
}

void TDirectProvider::ExecuteAsSingleStatement() {
  const auto rows = ExecuteQuery(BuildJobStatement());
  Job().Events().FireIdsSelectedEvent();
  // The statement has no row limit, which would cut the records instead of the groups.
  const int maxRows = Job().GetMaxRows();
  TConsumerRecord row(Job().SelectedFields().Count());
  for (int number = 1; (maxRows <= 0 || number <= maxRows) && rows->Next(); ++number) {
    for (std::size_t column = 0; column < row.Data().size(); ++column)
      row.Item(column).Refer(rows->Value(column));
    row.SetIndex1(number);
    Job().Consume(row);
  }
}

}  // namespace dravik
