#include "driver/odbc/sqlite/wide_calls.h"

#include <algorithm>
#include <array>

namespace dravik::driver {
namespace {

constexpr int kTextInfo[] = {SQL_ACCESSIBLE_PROCEDURES,
                             SQL_ACCESSIBLE_TABLES,
                             SQL_CATALOG_NAME,
                             SQL_CATALOG_NAME_SEPARATOR,
                             SQL_CATALOG_TERM,
                             SQL_COLLATION_SEQ,
                             SQL_COLUMN_ALIAS,
                             SQL_DATABASE_NAME,
                             SQL_DATA_SOURCE_NAME,
                             SQL_DATA_SOURCE_READ_ONLY,
                             SQL_DBMS_NAME,
                             SQL_DBMS_VER,
                             SQL_DESCRIBE_PARAMETER,
                             SQL_DRIVER_NAME,
                             SQL_DRIVER_ODBC_VER,
                             SQL_DRIVER_VER,
                             SQL_EXPRESSIONS_IN_ORDERBY,
                             SQL_IDENTIFIER_QUOTE_CHAR,
                             SQL_INTEGRITY,
                             SQL_KEYWORDS,
                             SQL_LIKE_ESCAPE_CLAUSE,
                             SQL_MAX_ROW_SIZE_INCLUDES_LONG,
                             SQL_MULTIPLE_ACTIVE_TXN,
                             SQL_MULT_RESULT_SETS,
                             SQL_NEED_LONG_DATA_LEN,
                             SQL_ODBC_VER,
                             SQL_ORDER_BY_COLUMNS_IN_SELECT,
                             SQL_OUTER_JOINS,
                             SQL_PROCEDURES,
                             SQL_PROCEDURE_TERM,
                             SQL_ROW_UPDATES,
                             SQL_SCHEMA_TERM,
                             SQL_SEARCH_PATTERN_ESCAPE,
                             SQL_SERVER_NAME,
                             SQL_SPECIAL_CHARACTERS,
                             SQL_TABLE_TERM,
                             SQL_USER_NAME,
                             SQL_XOPEN_CLI_YEAR};

constexpr int kTextConnectAttributes[] = {SQL_ATTR_CURRENT_CATALOG, SQL_ATTR_TRACEFILE,
                                          SQL_ATTR_TRANSLATE_LIB};

constexpr int kTextColumnAttributes[] = {
    SQL_COLUMN_NAME, SQL_DESC_BASE_COLUMN_NAME, SQL_DESC_BASE_TABLE_NAME, SQL_DESC_CATALOG_NAME,
    SQL_DESC_LABEL,  SQL_DESC_LITERAL_PREFIX,   SQL_DESC_LITERAL_SUFFIX,  SQL_DESC_LOCAL_TYPE_NAME,
    SQL_DESC_NAME,   SQL_DESC_SCHEMA_NAME,      SQL_DESC_TABLE_NAME,      SQL_DESC_TYPE_NAME};

template <std::size_t kSize>
bool Contains(const int (&aTable)[kSize], int aValue) {
  return std::ranges::find(aTable, aValue) != std::end(aTable);
}

}  // namespace

bool IsTextInfo(SQLUSMALLINT aInfoType) {
  return Contains(kTextInfo, aInfoType);
}

bool IsTextConnectAttribute(SQLINTEGER aAttribute) {
  return Contains(kTextConnectAttributes, aAttribute);
}

bool IsTextColumnAttribute(SQLUSMALLINT aField) {
  return Contains(kTextColumnAttributes, aField);
}

SQLRETURN ReadNarrowText(const TNarrowCall& aCall, std::string& aText) {
  // These are names and messages, which that driver itself keeps to about 1000 bytes.
  std::array<char, 4096> buffer{};
  const SQLRETURN result = aCall(reinterpret_cast<SQLCHAR*>(buffer.data()), buffer.size() - 1);
  aText = buffer.data();
  return result;
}

}  // namespace dravik::driver
