#include "server/providers/oracle/oracle_indexes.h"

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

// Empty when the table has no such field.
std::string ColumnOf(std::string_view aFieldNumber, const TT24Fields& aFields) {
  const std::optional<int> number = ParseInt(aFieldNumber);
  const TT24Field* field = number ? aFields.FindByIndex(*number) : nullptr;
  return field ? field->Name() : "";
}

std::string IndexedColumn(std::string_view aIndexName, const TT24Fields& aFields) {
  if (RegExIsExactMatch(aIndexName, "PK_.+|.+_PK")) return "_ID";
  return ColumnOf(RegExGroup(aIndexName, R"(^N?IX_.+_C(\d+)$)", 1), aFields);
}

}  // namespace

const char* const kOracleIndexQuery =
    "select idx.INDEX_NAME, idx.INDEX_TYPE, UNIQUENESS, NUM_ROWS, ITYP_NAME, COLUMN_EXPRESSION "
    "from dba_indexes idx LEFT JOIN dba_ind_expressions expr ON (idx.INDEX_NAME = expr.INDEX_NAME) "
    "where idx.INDEX_TYPE in ('NORMAL', 'FUNCTION-BASED NORMAL') and idx.owner = ? AND idx.TABLE_NAME = ? "
    "order by idx.INDEX_NAME";

const char* const kOracleXmlIndexQuery =
    "select INDEX_NAME, PARAMETERS from dba_xml_indexes where TYPE = 'CLOB' AND TABLE_OWNER = ? AND "
    "TABLE_NAME = ?";

void AddOracleIndexes(IDbRows& aRows, const TT24Fields& aFields, TTableIndexesBuilder& aBuilder) {
  while (aRows.Next()) {
    const std::string_view name = aRows.Value(0);
    aBuilder.AddIndex(name, IndexedColumn(name, aFields), aRows.Value(5),
                      name.starts_with('N') ? itNumber : itString, aRows.Value(2) == "UNIQUE");
  }
}

void AddOracleXmlIndexes(IDbRows& aRows, const TT24Fields& aFields, TTableIndexesBuilder& aBuilder) {
  static const TRegex kPath(R"(<path>(/row/c(\d+))</path>)", roIgnoreCase);
  while (aRows.Next()) {
    const std::string_view parameters = aRows.Value(1);
    for (auto path = kPath.Match(parameters); path; path = kPath.Match(parameters, path->FPosition + 1)) {
      aBuilder.AddIndex(fmt::format("XML_{}_C{}", aRows.Value(0), path->Group(2)),
                        ColumnOf(path->Group(2), aFields), path->Group(1), itXmlString, false);
    }
  }
}

}  // namespace dravik
