#include "driver/odbc/handles/driver_info.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>
#include <span>

#include "driver/odbc/base/library_path.h"
#include "driver/odbc/sqlite/wide_calls.h"
#include "platform/program.h"

namespace dravik::driver {
namespace {

template <typename TValue>
struct TInfo {
  SQLUSMALLINT FType;
  TValue FValue;
};

constexpr TInfo<SQLUSMALLINT> kShortInfo[] = {
    {SQL_CURSOR_COMMIT_BEHAVIOR, SQL_CB_CLOSE},
    {SQL_CURSOR_ROLLBACK_BEHAVIOR, SQL_CB_CLOSE},
    {SQL_IDENTIFIER_CASE, SQL_IC_UPPER},
    {SQL_TXN_CAPABLE, SQL_TC_NONE},
};

constexpr TInfo<SQLUINTEGER> kLongInfo[] = {
    {SQL_DEFAULT_TXN_ISOLATION, 0},
    {SQL_SCROLL_CONCURRENCY, SQL_SCCO_READ_ONLY},
    {SQL_SCROLL_OPTIONS, SQL_SO_FORWARD_ONLY},
    {SQL_TXN_ISOLATION_OPTION, 0},
    {SQL_BOOKMARK_PERSISTENCE, 0},
    {SQL_LOCK_TYPES, 0},
    {SQL_POS_OPERATIONS, 0},
    {SQL_GETDATA_EXTENSIONS, SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND},
    {SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, SQL_CA1_NEXT},
    {SQL_KEYSET_CURSOR_ATTRIBUTES1, SQL_CA1_NEXT | SQL_CA1_ABSOLUTE | SQL_CA1_RELATIVE},
    {SQL_STATIC_CURSOR_ATTRIBUTES1, SQL_CA1_NEXT | SQL_CA1_ABSOLUTE},
    {SQL_STATIC_CURSOR_ATTRIBUTES2, SQL_CA2_READ_ONLY_CONCURRENCY},
};

template <typename TValue>
bool AnswerNumber(std::span<const TInfo<TValue>> aTable, SQLUSMALLINT aInfoType, SQLPOINTER aValue,
                  SQLSMALLINT* aLength) {
  const auto found = std::ranges::find(aTable, aInfoType, &TInfo<TValue>::FType);
  if (found == aTable.end()) return false;
  StoreAs<TValue>(aValue, found->FValue);
  Store(aLength, sizeof(TValue));
  return true;
}

std::optional<std::string> TextInfo(SQLUSMALLINT aInfoType, const TServerFacts& aServer) {
  switch (aInfoType) {
    case SQL_DRIVER_NAME:
      return LibraryPath().filename();
    case SQL_DRIVER_VER: {
      const TVersion version = ProductVersion();
      return fmt::format("{}.{}.{}.0", version.FMajor, version.FMinor, version.FPatch);
    }
    case SQL_DATABASE_NAME:
    case SQL_DBMS_NAME:
      return aServer.FAnswer.FProductName;
    case SQL_DBMS_VER:
      return aServer.FAnswer.FProductVer;
    case SQL_SERVER_NAME:
      return aServer.FName;
    case SQL_CATALOG_NAME_SEPARATOR:
      return "";
    default:
      return std::nullopt;
  }
}

// The types whose conversions SQLGetInfo tells, as the standard numbers them.
constexpr SQLUSMALLINT kConversionInfo[] = {
    SQL_CONVERT_BIGINT,    SQL_CONVERT_BINARY,       SQL_CONVERT_BIT,           SQL_CONVERT_CHAR,
    SQL_CONVERT_DATE,      SQL_CONVERT_DECIMAL,      SQL_CONVERT_DOUBLE,        SQL_CONVERT_FLOAT,
    SQL_CONVERT_INTEGER,   SQL_CONVERT_LONGVARCHAR,  SQL_CONVERT_NUMERIC,       SQL_CONVERT_REAL,
    SQL_CONVERT_SMALLINT,  SQL_CONVERT_TIME,         SQL_CONVERT_TIMESTAMP,     SQL_CONVERT_TINYINT,
    SQL_CONVERT_VARBINARY, SQL_CONVERT_VARCHAR,      SQL_CONVERT_LONGVARBINARY, SQL_CONVERT_WCHAR,
    SQL_CONVERT_WVARCHAR,  SQL_CONVERT_WLONGVARCHAR,
};

constexpr SQLUINTEGER kNarrowText = SQL_CVT_CHAR | SQL_CVT_VARCHAR | SQL_CVT_LONGVARCHAR;
constexpr SQLUINTEGER kWideText = SQL_CVT_WCHAR | SQL_CVT_WVARCHAR | SQL_CVT_WLONGVARCHAR;

bool IsTextType(SQLUSMALLINT aInfoType) {
  return aInfoType == SQL_CONVERT_CHAR || aInfoType == SQL_CONVERT_VARCHAR ||
         aInfoType == SQL_CONVERT_LONGVARCHAR || aInfoType == SQL_CONVERT_WCHAR ||
         aInfoType == SQL_CONVERT_WVARCHAR || aInfoType == SQL_CONVERT_WLONGVARCHAR;
}

}  // namespace

bool IsConversionInfo(SQLUSMALLINT aInfoType) {
  return std::ranges::find(kConversionInfo, aInfoType) != std::end(kConversionInfo);
}

SQLUSMALLINT NarrowConversionInfo(SQLUSMALLINT aInfoType) {
  switch (aInfoType) {
    case SQL_CONVERT_WCHAR:
      return SQL_CONVERT_CHAR;
    case SQL_CONVERT_WVARCHAR:
      return SQL_CONVERT_VARCHAR;
    case SQL_CONVERT_WLONGVARCHAR:
      return SQL_CONVERT_LONGVARCHAR;
    default:
      return aInfoType;
  }
}

SQLUINTEGER WidenConversions(SQLUSMALLINT aInfoType, SQLUINTEGER aConversions) {
  if (IsTextType(aInfoType)) aConversions |= kNarrowText;
  return (aConversions & kNarrowText) != 0 ? aConversions | kWideText : aConversions;
}

std::optional<SQLRETURN> AnswerDriverInfo(SQLUSMALLINT aInfoType, const TServerFacts& aServer,
                                          const TTextBuffer& aValue, SQLSMALLINT* aLength,
                                          TDiagnostics& aDiagnostics) {
  if (const auto text = TextInfo(aInfoType, aServer)) return AnswerText(*text, aValue, aLength, aDiagnostics);
  if (AnswerNumber<SQLUSMALLINT>(kShortInfo, aInfoType, aValue.FData, aLength) ||
      AnswerNumber<SQLUINTEGER>(kLongInfo, aInfoType, aValue.FData, aLength)) {
    return SQL_SUCCESS;
  }
  return std::nullopt;
}

}  // namespace dravik::driver
