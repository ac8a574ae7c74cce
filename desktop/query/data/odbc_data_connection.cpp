#include <sqlext.h>

#include <map>
#include <set>

#include "desktop/query/data/connection_items.h"
#include "desktop/query/data/data_connection.h"
#include "desktop/query/data/sql_types.h"
#include "platform/ascii.h"
#include "platform/odbc/statement.h"

namespace dravik {
namespace {

constexpr std::chrono::seconds kLoginTimeout{15};

// The result of a catalogue call. Columns have the numbers of the ODBC standard, from 1; older drivers lack
// the last ones.
class TRowset : public TOdbcStatement {
 public:
  using TOdbcStatement::TOdbcStatement;

  std::string String(std::size_t aNumber) const {
    return aNumber <= Columns().size() ? std::string(Text(aNumber - 1)) : std::string();
  }
  std::optional<std::int64_t> Number(std::size_t aNumber) const { return ParseInt64(String(aNumber)); }
  int Integer(std::size_t aNumber) const { return static_cast<int>(Number(aNumber).value_or(0)); }

  // The calls take names as patterns, so asking for "A_B" also brings the rows of "AXB". SQL Server
  // writes a procedure's number behind its name.
  bool NextOf(const TObjectName& aObject) {
    while (Next()) {
      const bool named = String(3) == aObject.FName || String(3).starts_with(aObject.FName + ";");
      if (named && (!aObject.FSchema || String(2) == *aObject.FSchema)) return true;
    }
    return false;
  }

  // From the columns for size, buffer length and digits, which begin at aFirst.
  TTypeSize SizeOf(const TSqlType& aType, std::size_t aFirst, std::size_t aOctetLength) const {
    if (aType.HasLength()) return {.FLength = Number(aFirst), .FOctetLength = Number(aOctetLength)};
    if (aType.FSizing == TSqlType::szFixed) return {};
    return {.FPrecision = Number(aFirst), .FScale = Number(aFirst + 2)};
  }
};

TResultField FieldOf(const TOdbcColumn& aColumn) {
  const TSqlType type = FindSqlType(aColumn.FSqlType);
  TResultField field{aColumn.FName, type.FFieldType};
  if (type.HasLength() && !type.IsLong()) field.FSize = aColumn.FSize;
  if (type.FSizing == TSqlType::szDigits) field.FSize = std::max(aColumn.FScale, 0);
  return field;
}

std::shared_ptr<const TResultSet> ReadRows(TOdbcStatement& aStatement, const TCommandOptions& aOptions) {
  std::vector<TResultField> fields;
  std::ranges::transform(aStatement.Columns(), std::back_inserter(fields), FieldOf);
  std::vector<TCell> cells(fields.size());
  const auto rows = std::make_shared<TResultSet>(std::move(fields), aOptions);
  while (aStatement.Next()) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      cells[i] = aStatement.IsNull(i) ? TCell() : TCell(aStatement.Text(i));
    }
    rows->AddRow(cells);
  }
  return rows;
}

class TOdbcDataConnection final : public IDataConnection {
 public:
  explicit TOdbcDataConnection(const TConnectOptions& aOptions);

  bool IsDead() const override { return FRollbackFailed || FConnection.IsDead(); }
  TCommandResult Execute(std::string_view aSql, const TCommandOptions& aOptions,
                         const std::stop_token& aStop) override;

  bool SupportsTransactions() const override { return FConnection.SupportsTransactions(); }
  void BeginTransaction() override { FConnection.BeginTransaction(); }
  void Commit() override { FConnection.Commit(); }
  void Rollback() override;

  std::vector<std::string> Catalogs(const std::stop_token& aStop) override;
  std::vector<TProviderType> ProviderTypes(const std::stop_token& aStop) override;
  std::vector<TObjectRow> Tables(const TOdbcName& aCatalog, const std::stop_token& aStop) override;
  std::vector<TObjectRow> Procedures(const TOdbcName& aCatalog, const std::stop_token& aStop) override;
  std::vector<TColumnRow> Columns(const TObjectName& aTable, const std::stop_token& aStop) override;
  std::vector<TIndexRow> Indexes(const TObjectName& aTable, const std::stop_token& aStop) override;
  std::vector<TParameterRow> Parameters(const TObjectName& aProcedure, const std::stop_token& aStop) override;

 private:
  void MarkPrimaryIndex(const TObjectName& aTable, std::vector<TIndexRow>& aRows,
                        const std::stop_token& aStop);

  TOdbcConnection FConnection;
  bool FRollbackFailed = false;
};

TOdbcDataConnection::TOdbcDataConnection(const TConnectOptions& aOptions)
    : FConnection(ToOdbcConnectionString(aOptions.FConnectionString), kLoginTimeout) {
  using enum TOdbcIsolation;
  static const std::map<TIsolationLevel, TOdbcIsolation> kLevels = {
      {ilChaos, oiReadUncommitted},       {ilReadUncommitted, oiReadUncommitted},
      {ilBrowse, oiReadUncommitted},      {ilCursorStability, oiReadCommitted},
      {ilReadCommitted, oiReadCommitted}, {ilRepeatableRead, oiRepeatableRead},
      {ilSerializable, oiSerializable},   {ilIsolated, oiSerializable}};
  if (aOptions.FIsolationLevel != ilUnspecified)
    FConnection.SetIsolation(kLevels.at(aOptions.FIsolationLevel));
  if (aOptions.FConnectMode == cmRead) FConnection.SetReadOnly();
}

TCommandResult TOdbcDataConnection::Execute(std::string_view aSql, const TCommandOptions& aOptions,
                                            const std::stop_token& aStop) {
  using enum TOdbcCursor;
  constexpr std::array kCursors = {ocForwardOnly, ocForwardOnly, ocKeyset, ocDynamic, ocStatic};

  TOdbcStatement statement(FConnection, aStop);
  if (aOptions.FCommandTimeout > 0) statement.SetTimeout(std::chrono::seconds(aOptions.FCommandTimeout));
  if (aOptions.FMaximumRecords > 0) statement.SetMaxRows(aOptions.FMaximumRecords);
  if (aOptions.FCursorLocation == clUseServer) {
    statement.SetCursor(kCursors.at(aOptions.FCursorType), std::max(aOptions.FCacheSize, 1));
  }
  statement.Execute(aSql);
  const auto rows = statement.Columns().empty() ? nullptr : ReadRows(statement, aOptions);
  statement.Finish();
  return {rows, statement.Messages()};
}

void TOdbcDataConnection::Rollback() {
  try {
    FConnection.Rollback();
  } catch (const EOdbcError&) {
    FRollbackFailed = true;
  }
}

std::vector<std::string> TOdbcDataConnection::Catalogs(const std::stop_token& aStop) {
  TRowset rows(FConnection, aStop);
  rows.Catalogs();
  std::set<std::string> names;
  while (rows.Next()) names.insert(rows.String(1));
  names.erase("");
  if (names.empty()) throw EOdbcError("The database has no catalogues.", "HYC00");
  return {names.begin(), names.end()};
}

std::vector<TProviderType> TOdbcDataConnection::ProviderTypes(const std::stop_token& aStop) {
  TRowset rows(FConnection, aStop);
  rows.TypeInfo();
  std::vector<TProviderType> types;
  std::set<int> seen;  // a driver lists the closest match of each data type first
  while (rows.Next()) {
    const TSqlType type = FindSqlType(rows.Integer(2));
    types.push_back({.FTypeName = rows.String(1),
                     .FDataType = type.FDataType,
                     .FCreateParams = rows.String(6),
                     .FSearchable = rows.Integer(9) != SQL_PRED_NONE,
                     .FIsLong = type.IsLong(),
                     .FBestMatch = seen.insert(type.FDataType).second,
                     .FIsFixedLength = type.IsFixedLength()});
  }
  return types;
}

std::vector<TObjectRow> TOdbcDataConnection::Tables(const TOdbcName& aCatalog, const std::stop_token& aStop) {
  TRowset rows(FConnection, aStop);
  rows.Tables(aCatalog);
  std::vector<TObjectRow> tables;
  while (rows.Next()) {
    const std::string type = rows.String(4);
    tables.push_back({rows.String(2), type.starts_with("GLOBAL TEMPORARY") ? "GLOBAL TEMPORARY TAB" : type,
                      rows.String(3), rows.String(5)});
  }
  return tables;
}

std::vector<TObjectRow> TOdbcDataConnection::Procedures(const TOdbcName& aCatalog,
                                                        const std::stop_token& aStop) {
  TRowset rows(FConnection, aStop);
  rows.Procedures(aCatalog);
  std::vector<TObjectRow> procedures;
  while (rows.Next()) {
    procedures.push_back({rows.String(2), rows.Integer(8) == SQL_PT_FUNCTION ? "XSP3" : "XSP2",
                          rows.String(3), rows.String(7)});
  }
  return procedures;
}

std::vector<TColumnRow> TOdbcDataConnection::Columns(const TObjectName& aTable,
                                                     const std::stop_token& aStop) {
  TRowset rows(FConnection, aStop);
  rows.TableColumns(aTable.FCatalog, aTable.FSchema, aTable.FName);
  std::vector<TColumnRow> columns;
  while (rows.NextOf(aTable)) {
    const TSqlType type = FindSqlType(rows.Integer(5));
    columns.push_back({.FName = rows.String(4),
                       .FPosition = rows.Integer(17),
                       .FTypeName = rows.String(6),
                       .FDataType = type.FDataType,
                       .FIsLong = type.IsLong(),
                       .FIsFixedLength = type.IsFixedLength(),
                       .FMayDefer = type.IsLong(),
                       .FSize = rows.SizeOf(type, 7, 16)});
  }
  return columns;
}

std::vector<TIndexRow> TOdbcDataConnection::Indexes(const TObjectName& aTable, const std::stop_token& aStop) {
  std::vector<TIndexRow> indexes;
  {
    TRowset rows(FConnection, aStop);
    rows.Statistics(aTable.FCatalog, aTable.FSchema, aTable.FName);
    while (rows.Next()) {
      const int type = rows.Integer(7);
      const std::string order = rows.String(10);
      indexes.push_back({.FIndexName = rows.String(6),
                         .FUnique = rows.Number(4) == SQL_FALSE,
                         .FType = type == SQL_INDEX_CLUSTERED ? itBTree
                                  : type == SQL_INDEX_HASHED  ? itHash
                                                              : itOther,
                         .FColumnName = rows.String(9),
                         .FCollation = order == "A"   ? coAscending
                                       : order == "D" ? coDescending
                                                      : coUnknown});
    }
  }
  MarkPrimaryIndex(aTable, indexes, aStop);
  return indexes;
}

// The primary index is the one with the key's name, or else a unique one with just the key's columns.
void TOdbcDataConnection::MarkPrimaryIndex(const TObjectName& aTable, std::vector<TIndexRow>& aRows,
                                           const std::stop_token& aStop) {
  std::string keyName;
  std::set<std::string> keyColumns;
  try {
    TRowset rows(FConnection, aStop);
    rows.PrimaryKeys(aTable.FCatalog, aTable.FSchema, aTable.FName);
    while (rows.Next()) {
      keyColumns.insert(rows.String(4));
      keyName = rows.String(6);
    }
  } catch (const EOdbcError& error) {
    if (error.SqlState() != "HYC00" && error.SqlState() != "IM001") throw;
  }

  std::map<std::string, std::set<std::string>> uniqueIndexes;
  for (const TIndexRow& row : aRows) {
    if (row.FUnique) uniqueIndexes[row.FIndexName].insert(row.FColumnName);
  }
  for (TIndexRow& row : aRows) {
    row.FPrimary =
        row.FUnique && (uniqueIndexes.contains(keyName) ? row.FIndexName == keyName
                                                        : uniqueIndexes[row.FIndexName] == keyColumns);
  }
}

std::vector<TParameterRow> TOdbcDataConnection::Parameters(const TObjectName& aProcedure,
                                                           const std::stop_token& aStop) {
  static const std::map<int, TParamType> kParamTypes = {{SQL_PARAM_INPUT, ptIn},
                                                        {SQL_PARAM_OUTPUT, ptOut},
                                                        {SQL_PARAM_INPUT_OUTPUT, ptInOut},
                                                        {SQL_RETURN_VALUE, ptReturn}};
  // SQL Server lists a procedure as "name;1" but wants to be asked for "name".
  TObjectName procedure = aProcedure;
  procedure.FName = aProcedure.FName.substr(0, aProcedure.FName.rfind(';'));
  TRowset rows(FConnection, aStop);
  rows.ProcedureColumns(procedure.FCatalog, procedure.FSchema, procedure.FName);
  std::vector<TParameterRow> parameters;
  while (rows.NextOf(procedure)) {
    if (rows.Integer(5) == SQL_RESULT_COL) continue;
    const auto kind = kParamTypes.find(rows.Integer(5));
    parameters.push_back({.FName = rows.String(4),
                          .FPosition = rows.Integer(18),
                          .FParamType = kind == kParamTypes.end() ? ptUnknown : kind->second,
                          .FTypeName = rows.String(7),
                          .FSize = rows.SizeOf(FindSqlType(rows.Integer(6)), 8, 17),
                          .FDescription = rows.String(13)});
  }
  return parameters;
}

}  // namespace

std::unique_ptr<IDataConnection> ConnectThroughOdbc(const TConnectOptions& aOptions) {
  return std::make_unique<TOdbcDataConnection>(aOptions);
}

}  // namespace dravik
