#include <algorithm>

#include "driver/odbc/handles/search_pattern.h"
#include "driver/odbc/handles/statement.h"
#include "driver/odbc/result/catalogue_file.h"
#include "platform/ascii.h"
#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"

namespace dravik::driver {
namespace {

using TColumnDef = TCatalogueFile::TColumnDef;
using TValues = std::vector<TCatalogueFile::TValue>;

// The result sets of the standard. The declared types are not the server's, so that these columns are
// described as the standard has them: names as texts, codes as small integers, sizes as integers.
constexpr TColumnDef kTablesColumns[] = {{"TABLE_CAT", "varchar(128)"},
                                         {"TABLE_SCHEM", "varchar(128)"},
                                         {"TABLE_NAME", "varchar(128)"},
                                         {"TABLE_TYPE", "varchar(128)"},
                                         {"REMARKS", "varchar(254)"}};

constexpr TColumnDef kColumnsColumns[] = {
    {"TABLE_CAT", "varchar(128)"},   {"TABLE_SCHEM", "varchar(128)"}, {"TABLE_NAME", "varchar(128)"},
    {"COLUMN_NAME", "varchar(128)"}, {"DATA_TYPE", "smallint"},       {"TYPE_NAME", "varchar(128)"},
    {"COLUMN_SIZE", "int"},          {"BUFFER_LENGTH", "int"},        {"DECIMAL_DIGITS", "smallint"},
    {"NUM_PREC_RADIX", "smallint"},  {"NULLABLE", "smallint"},        {"REMARKS", "varchar(254)"},
    {"COLUMN_DEF", "varchar(254)"},  {"SQL_DATA_TYPE", "smallint"},   {"SQL_DATETIME_SUB", "smallint"},
    {"CHAR_OCTET_LENGTH", "int"},    {"ORDINAL_POSITION", "int"},     {"IS_NULLABLE", "varchar(254)"}};

constexpr TColumnDef kStatisticsColumns[] = {{"TABLE_CAT", "varchar(128)"},
                                             {"TABLE_SCHEM", "varchar(128)"},
                                             {"TABLE_NAME", "varchar(128)"},
                                             {"NON_UNIQUE", "smallint"},
                                             {"INDEX_QUALIFIER", "varchar(128)"},
                                             {"INDEX_NAME", "varchar(128)"},
                                             {"TYPE", "smallint"},
                                             {"ORDINAL_POSITION", "smallint"},
                                             {"COLUMN_NAME", "varchar(128)"},
                                             {"ASC_OR_DESC", "char(1)"},
                                             {"CARDINALITY", "int"},
                                             {"PAGES", "int"},
                                             {"FILTER_CONDITION", "varchar(128)"}};

constexpr TColumnDef kForeignKeysColumns[] = {
    {"PKTABLE_CAT", "varchar(128)"},   {"PKTABLE_SCHEM", "varchar(128)"}, {"PKTABLE_NAME", "varchar(128)"},
    {"PKCOLUMN_NAME", "varchar(128)"}, {"FKTABLE_CAT", "varchar(128)"},   {"FKTABLE_SCHEM", "varchar(128)"},
    {"FKTABLE_NAME", "varchar(128)"},  {"FKCOLUMN_NAME", "varchar(128)"}, {"KEY_SEQ", "smallint"},
    {"UPDATE_RULE", "smallint"},       {"DELETE_RULE", "smallint"},       {"FK_NAME", "varchar(128)"},
    {"PK_NAME", "varchar(128)"},       {"DEFERRABILITY", "smallint"}};

constexpr TColumnDef kTablePrivilegesColumns[] = {
    {"TABLE_CAT", "varchar(128)"}, {"TABLE_SCHEM", "varchar(128)"}, {"TABLE_NAME", "varchar(128)"},
    {"GRANTOR", "varchar(128)"},   {"GRANTEE", "varchar(128)"},     {"PRIVILEGE", "varchar(128)"},
    {"IS_GRANTABLE", "varchar(3)"}};

constexpr TColumnDef kColumnPrivilegesColumns[] = {
    {"TABLE_CAT", "varchar(128)"},   {"TABLE_SCHEM", "varchar(128)"}, {"TABLE_NAME", "varchar(128)"},
    {"COLUMN_NAME", "varchar(128)"}, {"GRANTOR", "varchar(128)"},     {"GRANTEE", "varchar(128)"},
    {"PRIVILEGE", "varchar(128)"},   {"IS_GRANTABLE", "varchar(3)"}};

constexpr TColumnDef kTypeInfoColumns[] = {{"TYPE_NAME", "varchar(128)"},
                                           {"DATA_TYPE", "smallint"},
                                           {"COLUMN_SIZE", "int"},
                                           {"LITERAL_PREFIX", "varchar(128)"},
                                           {"LITERAL_SUFFIX", "varchar(128)"},
                                           {"CREATE_PARAMS", "varchar(128)"},
                                           {"NULLABLE", "smallint"},
                                           {"CASE_SENSITIVE", "smallint"},
                                           {"SEARCHABLE", "smallint"},
                                           {"UNSIGNED_ATTRIBUTE", "smallint"},
                                           {"FIXED_PREC_SCALE", "smallint"},
                                           {"AUTO_UNIQUE_VALUE", "smallint"},
                                           {"LOCAL_TYPE_NAME", "varchar(128)"},
                                           {"MINIMUM_SCALE", "smallint"},
                                           {"MAXIMUM_SCALE", "smallint"},
                                           {"SQL_DATA_TYPE", "smallint"},
                                           {"SQL_DATETIME_SUB", "smallint"},
                                           {"NUM_PREC_RADIX", "int"},
                                           {"INTERVAL_PRECISION", "smallint"}};

// The only table type that the server has.
constexpr std::string_view kTableType = "TABLE";

// The longest text column that the server writes; longer ones are "text".
constexpr std::int64_t kLongestVarchar = 16384;

TCatalogueFile::TValue TextOrNull(std::string_view aText) {
  if (aText.empty()) return {};
  return std::string(aText);
}

// A list of table types such as "'TABLE','VIEW'"; null, empty or "%" is every type.
bool AsksForTables(const std::optional<std::string>& aTypes) {
  if (!aTypes || aTypes->empty() || *aTypes == "%") return true;
  for (std::string_view type : Split(*aTypes, ',')) {
    type = Trim(type);
    if (type.size() >= 2 && type.front() == '\'' && type.back() == '\'')
      type = type.substr(1, type.size() - 2);
    if (SameText(Trim(type), kTableType)) return true;
  }
  return false;
}

// The source has one catalog and one schema, both without a name.
bool MatchesTheUnnamed(const std::optional<std::string>& aArgument, bool aIsIdentifier) {
  return TNamePattern(aArgument, aIsIdentifier).Matches("");
}

// The table of a table-fields file: the one of the asked name, or else the only one.
std::optional<std::string> StoredTable(TSqliteDatabase& aDatabase, const std::string& aAsked) {
  TSqliteStatement tables = aDatabase.Prepare("select name from sqlite_master where type = 'table'");
  std::vector<std::string> names;
  while (tables.Step()) names.emplace_back(tables.Text(0));
  const auto asked =
      std::ranges::find_if(names, [&](const std::string& aName) { return SameText(aName, aAsked); });
  if (asked != names.end()) return *asked;
  if (names.size() == 1) return names.front();
  return std::nullopt;
}

}  // namespace

TObjectName::TObjectName(TPart aCatalog, TPart aSchema, TPart aTable) {
  const auto read = [](TPart aPart) -> std::optional<std::string> {
    if (!aPart.FText) return std::nullopt;
    return FromOdbcText(aPart.FText, aPart.FLength);
  };
  FCatalog = read(aCatalog);
  FSchema = read(aSchema);
  FTable = read(aTable);
}

SQLRETURN TStmtImpl::OpenOwnRows(std::filesystem::path aFile) {
  CloseResultAndDescription();
  return FResult.OpenFile(std::move(aFile), "");
}

// The server knows no patterns: it lists one table of an exact name, or all. It refuses a name that is none
// of its tables, and knows the generic names only in its whole list, which then decides.
std::filesystem::path TStmtImpl::ServerTableList(const TNamePattern& aPattern) {
  const auto list = [this](const std::string& aName) {
    return AwaitFile([server = FSession.FServer, sessionId = FSession.FId, aName] {
      return server->GetTableList(sessionId, aName, std::string(kTableType));
    });
  };
  if (aPattern.Literal()) {
    try {
      return list(*aPattern.Literal());
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& error) {
      Logger().Log(llDebug, "Listing all tables after: {}", error.what());
    }
  }
  return list("");
}

// Nothing for a name that the server does not list; any other failure is one.
std::optional<TResultFile> TStmtImpl::TableFields(const std::string& aTable, const TNamePattern& aAsked) {
  try {
    return TResultFile(AwaitFile([server = FSession.FServer, sessionId = FSession.FId, aTable] {
      return server->GetTableFields(sessionId, aTable);
    }));
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    if (aAsked.Literal() && ListTables(aAsked).empty()) return std::nullopt;
    throw;
  }
}

std::vector<std::string> TStmtImpl::ListTables(const TNamePattern& aPattern) {
  const TResultFile file(ServerTableList(aPattern));
  TSqliteDatabase database(file.Path(), TSqliteMode::smReadOnly);
  TSqliteStatement rows = database.Prepare("select TABLE_NAME from Data");
  std::vector<std::string> names;
  while (rows.Step()) {
    std::string name(rows.Text(0));
    if (aPattern.Matches(name)) names.push_back(std::move(name));
  }
  std::ranges::sort(names);
  names.erase(std::ranges::unique(names).begin(), names.end());
  return names;
}

// Keeps the tables of the server's list that the pattern matches.
SQLRETURN TStmtImpl::GetTables(const TObjectName& aName, const std::optional<std::string>& aTableTypes) {
  if (FMetadataId && (!aName.FSchema || !aName.FTable)) throw ERefused("HY009");
  TCatalogueFile answer(kTablesColumns);
  const auto isEmpty = [](const std::optional<std::string>& aText) { return aText && aText->empty(); };
  const bool namesNothing = isEmpty(aName.FCatalog) && isEmpty(aName.FSchema) && isEmpty(aName.FTable);
  const bool isSpecialForm =
      !FMetadataId && ((aName.FCatalog == "%" && isEmpty(aName.FSchema) && isEmpty(aName.FTable)) ||
                       (aName.FSchema == "%" && isEmpty(aName.FCatalog) && isEmpty(aName.FTable)) ||
                       (aTableTypes == "%" && namesNothing));
  if (isSpecialForm) {
    // The list of catalogs and that of schemas are empty; that of table types has one.
    if (aTableTypes == "%" && namesNothing) answer.AddRow({{}, {}, {}, std::string(kTableType), {}});
    return OpenOwnRows(answer.Finish());
  }

  const TNamePattern table(aName.FTable, FMetadataId);
  if (MatchesTheUnnamed(aName.FCatalog, FMetadataId) && MatchesTheUnnamed(aName.FSchema, FMetadataId) &&
      AsksForTables(aTableTypes)) {
    const TResultFile file(ServerTableList(table));
    TSqliteDatabase database(file.Path(), TSqliteMode::smReadOnly);
    TSqliteStatement rows = database.Prepare("select TABLE_NAME, REMARKS from Data order by TABLE_NAME");
    std::string last;
    while (rows.Step()) {
      const std::string name(rows.Text(0));
      if (name == last || !table.Matches(name)) continue;
      answer.AddRow({{}, {}, name, std::string(kTableType), TextOrNull(rows.Text(1))});
      last = name;
    }
  }
  return OpenOwnRows(answer.Finish());
}

// The server's file holds an empty table with the columns and indexes of the real one; its declared types are
// those that the table's results have.
SQLRETURN TStmtImpl::GetColumns(const TObjectName& aName, const std::optional<std::string>& aColumn) {
  if (FMetadataId && (!aName.FSchema || !aName.FTable || !aColumn)) throw ERefused("HY009");
  TCatalogueFile answer(kColumnsColumns);
  const TNamePattern tablePattern(aName.FTable, FMetadataId);
  const TNamePattern columnPattern(aColumn, FMetadataId);
  std::vector<std::string> tables;
  if (MatchesTheUnnamed(aName.FCatalog, FMetadataId) && MatchesTheUnnamed(aName.FSchema, FMetadataId)) {
    tables = tablePattern.Literal() ? std::vector{*tablePattern.Literal()} : ListTables(tablePattern);
  }
  for (const std::string& table : tables) {
    const std::optional<TResultFile> file = TableFields(table, tablePattern);
    if (!file) continue;
    TSqliteDatabase database(file->Path(), TSqliteMode::smReadOnly);
    const std::optional<std::string> name = StoredTable(database, table);
    if (!name) continue;
    TSqliteStatement columns = database.Prepare("select name, type from pragma_table_info(?)");
    columns.BindText(1, *name);
    for (std::int64_t position = 1; columns.Step(); ++position) {
      const std::string columnName(columns.Text(0));
      SQLULEN declaredSize = 0;
      const TSqlType* type = FindSqlType(columns.Text(1), &declaredSize);
      if (!type) throw Exception("Invalid field type \"{}\"", columns.Text(1));
      if (!columnPattern.Matches(columnName)) continue;
      const TColumn column = TColumn::OfType(columnName, *type, declaredSize);
      const auto size = static_cast<std::int64_t>(column.FSize);
      const bool hasDigits = type->FDecimalDigits.has_value();
      answer.AddRow(
          {{},
           {},
           *name,
           columnName,
           type->FType,
           std::string(type->FName),
           size,
           type->OctetLength(column.FSize),
           hasDigits ? TCatalogueFile::TValue(std::int64_t{column.FDecimalDigits}) : TCatalogueFile::TValue(),
           NumberOrNull(type->FRadix),
           SQL_NULLABLE,
           {},
           {},
           type->FVerboseType,
           type->FDateTimeSub != 0 ? TCatalogueFile::TValue(std::int64_t{type->FDateTimeSub})
                                   : TCatalogueFile::TValue(),
           type->IsText() ? TCatalogueFile::TValue(type->OctetLength(column.FSize))
                          : TCatalogueFile::TValue(),
           position,
           std::string("YES")});
    }
  }
  return OpenOwnRows(answer.Finish());
}

// The indexes of the server's file are those of the table; the unique ones come first, as the standard
// orders.
SQLRETURN TStmtImpl::GetStatistics(const TObjectName& aName, SQLUSMALLINT aUnique) {
  if (!aName.FTable) throw ERefused("HY009");
  if (aUnique != SQL_INDEX_UNIQUE && aUnique != SQL_INDEX_ALL) throw ERefused("HY100");
  TCatalogueFile answer(kStatisticsColumns);
  // The arguments are names, not patterns.
  const TNamePattern table(aName.FTable, true);
  if (MatchesTheUnnamed(aName.FCatalog, true) && MatchesTheUnnamed(aName.FSchema, true) && table.Literal()) {
    if (const std::optional<TResultFile> file = TableFields(*table.Literal(), table)) {
      TSqliteDatabase database(file->Path(), TSqliteMode::smReadOnly);
      if (const std::optional<std::string> name = StoredTable(database, *table.Literal())) {
        TSqliteStatement indexes = database.Prepare(
            "select l.\"unique\", l.name, i.seqno, i.name from pragma_index_list(?1) l, "
            "pragma_index_info(l.name) i where l.\"unique\" or ?2 order by 1 desc, 2, 3");
        indexes.BindText(1, *name);
        indexes.BindInteger(2, aUnique == SQL_INDEX_ALL ? 1 : 0);
        while (indexes.Step()) {
          answer.AddRow({{},
                         {},
                         *name,
                         indexes.Integer(0) != 0 ? SQL_FALSE : SQL_TRUE,
                         {},
                         std::string(indexes.Text(1)),
                         SQL_INDEX_OTHER,
                         indexes.Integer(2) + 1,
                         std::string(indexes.Text(3)),
                         std::string("A"),
                         {},
                         {},
                         {}});
        }
      }
    }
  }
  return OpenOwnRows(answer.Finish());
}

// The source has no keys between its tables.
SQLRETURN TStmtImpl::GetForeignKeys(const TObjectName& aPrimary, const TObjectName& aForeign) {
  if (!aPrimary.FTable && !aForeign.FTable) throw ERefused("HY009");
  return OpenOwnRows(TCatalogueFile(kForeignKeysColumns).Finish());
}

// Rights are the server's to check, on each query; it tells the driver of none.
SQLRETURN TStmtImpl::GetColumnPrivileges(const TObjectName& aName,
                                         const std::optional<std::string>& aColumn) {
  if (!aName.FTable || (FMetadataId && (!aName.FSchema || !aColumn))) throw ERefused("HY009");
  return OpenOwnRows(TCatalogueFile(kColumnPrivilegesColumns).Finish());
}

// The types in which the server writes its columns, and only those: each column is described as one of them.
SQLRETURN TStmtImpl::SQLGetTypeInfoW(SQLSMALLINT aDataType) {
  // An application of the second version names the date types by their old codes.
  if (aDataType == SQL_DATE) aDataType = SQL_TYPE_DATE;
  if (aDataType == SQL_TIMESTAMP) aDataType = SQL_TYPE_TIMESTAMP;
  TCatalogueFile answer(kTypeInfoColumns);
  for (const TSqlType& type : SqlTypes()) {
    if (aDataType != SQL_ALL_TYPES && aDataType != type.FType) continue;
    const bool hasScale = type.FDecimalDigits.has_value();
    const auto number = [&](std::int64_t aValue) {
      return type.IsNumber() ? TCatalogueFile::TValue(aValue) : TCatalogueFile::TValue();
    };
    answer.AddRow(
        {std::string(type.FName),
         type.FType,
         type.FSize == 0 ? kLongestVarchar : static_cast<std::int64_t>(type.FSize),
         TextOrNull(type.FLiteralQuote),
         TextOrNull(type.FLiteralQuote),
         TextOrNull(type.FCreateParams),
         SQL_NULLABLE,
         type.IsText() ? SQL_TRUE : SQL_FALSE,
         type.FSearchable,
         number(SQL_FALSE),
         SQL_FALSE,
         number(SQL_FALSE),
         std::string(type.FName),
         hasScale ? TCatalogueFile::TValue(std::int64_t{*type.FDecimalDigits}) : TCatalogueFile::TValue(),
         hasScale ? TCatalogueFile::TValue(std::int64_t{*type.FDecimalDigits}) : TCatalogueFile::TValue(),
         type.FVerboseType,
         type.FDateTimeSub != 0 ? TCatalogueFile::TValue(std::int64_t{type.FDateTimeSub})
                                : TCatalogueFile::TValue(),
         NumberOrNull(type.FRadix),
         {}});
  }
  return OpenOwnRows(answer.Finish());
}

SQLRETURN TStmtImpl::SQLTablePrivilegesW(const TObjectName& aName) {
  if (FMetadataId && (!aName.FSchema || !aName.FTable)) throw ERefused("HY009");
  return OpenOwnRows(TCatalogueFile(kTablePrivilegesColumns).Finish());
}

}  // namespace dravik::driver
