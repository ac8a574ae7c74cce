#include "desktop/query/catalog/sql_server_catalog.h"

#include "platform/ascii.h"
#include "platform/error.h"

namespace dravik {
namespace {

constexpr int kFirstSupportedVersion = 9;

constexpr std::string_view kObjectsQuery =
    R"(select schema_name(obj.schema_id), obj.type, obj.name, base_object_name
from sys.all_objects obj
left join sys.synonyms sn on (obj.object_id = sn.object_id)
where obj.type in ('FN', 'FS', 'FT', 'IF', 'IT', 'P', 'PC', 'RF', 'S', 'SN', 'TF', 'U', 'V', 'X'))";

constexpr std::string_view kColumnsQuery = R"(SELECT  c.name as COLUMN_NAME,
        c.column_id as ORDINAL_POSITION,
        ty.name as DATA_TYPE,
        object_definition(c.default_object_id) as COLUMN_DEFAULT,
        columnproperty(t.object_id, c.name, 'PRECISION') as CHARACTER_MAXIMUM_LENGTH,
        c.max_length as CHARACTER_OCTET_LENGTH,
        c.precision as NUMERIC_PRECISION,
        c.scale as NUMERIC_SCALE,
        c.is_nullable as IS_NULLABLE
FROM sys.all_objects t
JOIN sys.all_columns c on (t.object_id = c.object_id)
JOIN sys.types ty ON c.system_type_id = ty.system_type_id AND c.user_type_id = ty.user_type_id
where schema_name(t.schema_id) = {}
and t.name = {})";

// NULL reads as empty.
std::vector<std::vector<std::string>> Query(IDataConnection& aConnection, std::string_view aSql,
                                            const std::stop_token& aStop) {
  const auto result = aConnection.Execute(aSql, {}, aStop).FRows;
  std::vector<std::vector<std::string>> rows(result ? result->RecordCount() : 0);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < result->Fields().size(); ++column) {
      rows[row].emplace_back(result->Cell(row, column).value_or(""));
    }
  }
  return rows;
}

}  // namespace

std::string ReadSQLServerVersion(IDataConnection& aConnection, const std::stop_token& aStop) {
  const auto rows = Query(aConnection, "SELECT SERVERPROPERTY('productversion')", aStop);
  return rows.empty() ? "" : rows[0].at(0);
}

TSQLServerCatalog::TSQLServerCatalog(IDataConnection& aConnection, std::string_view aVersion,
                                     std::stop_token aStop)
    : FConnection(aConnection),
      FMajorVersion(ParseInt(aVersion.substr(0, aVersion.find('.'))).value_or(7)),
      FStop(std::move(aStop)) {}

std::vector<std::string> TSQLServerCatalog::Catalogs() const {
  std::vector<std::string> names;
  if (FMajorVersion < kFirstSupportedVersion) return names;
  for (const auto& row : Query(FConnection, "select name from sys.databases", FStop))
    names.push_back(row.at(0));
  return names;
}

std::vector<std::vector<std::string>> TSQLServerCatalog::QueryIn(const std::string& aCatalog,
                                                                 const std::string& aSql) const {
  if (FMajorVersion < kFirstSupportedVersion) {
    throw Exception("SQL Server version {} not supported", FMajorVersion);
  }
  return Query(FConnection, "use " + QuotedStr(aCatalog, '"') + "\n" + aSql, FStop);
}

std::vector<TCatalogObject> TSQLServerCatalog::Objects(const std::string& aCatalog) const {
  std::vector<TCatalogObject> objects;
  for (const auto& row : QueryIn(aCatalog, std::string(kObjectsQuery))) {
    objects.push_back({row.at(0), FolderOfSQLServerType(row.at(1)), row.at(2), row.at(3)});
  }
  return objects;
}

std::vector<TColumnRow> TSQLServerCatalog::Columns(const TObjectName& aTable) const {
  const std::string sql =
      fmt::format(kColumnsQuery, QuotedStr(aTable.FSchema.value_or("")), QuotedStr(aTable.FName));
  std::vector<TColumnRow> columns;
  for (const auto& row : QueryIn(aTable.FCatalog.value_or(""), sql)) {
    columns.push_back({.FName = row.at(0),
                       .FPosition = ParseInt(row.at(1)).value_or(0),
                       .FTypeName = row.at(2),
                       .FSize = {ParseInt64(row.at(4)), ParseInt64(row.at(5)), ParseInt64(row.at(6)),
                                 ParseInt64(row.at(7))}});
  }
  return columns;
}

}  // namespace dravik
