#include "desktop/query/data/sql_types.h"

#include <sqlext.h>

#include <map>

namespace dravik {
namespace {

using enum TDataType;

constexpr int kSqlServerXml = -152;

constexpr TSqlType kSqlTypes[] = {
    {SQL_CHAR, ftString, 129, TSqlType::szFixedLength},
    {SQL_VARCHAR, ftString, 200, TSqlType::szVariable},
    {SQL_LONGVARCHAR, ftMemo, 201, TSqlType::szLong},
    {SQL_WCHAR, ftWideString, 130, TSqlType::szFixedLength},
    {SQL_WVARCHAR, ftWideString, 202, TSqlType::szVariable},
    {SQL_WLONGVARCHAR, ftWideMemo, 203, TSqlType::szLong},
    {kSqlServerXml, ftWideMemo, 203, TSqlType::szLong},
    {SQL_BINARY, ftBytes, 128, TSqlType::szFixedLength},
    {SQL_VARBINARY, ftVarBytes, 204, TSqlType::szVariable},
    {SQL_LONGVARBINARY, ftBlob, 205, TSqlType::szLong},
    {SQL_BIT, ftBoolean, 11, TSqlType::szFixed},
    {SQL_TINYINT, ftSmallint, 16, TSqlType::szFixed},
    {SQL_SMALLINT, ftSmallint, 2, TSqlType::szFixed},
    {SQL_INTEGER, ftInteger, 3, TSqlType::szFixed},
    {SQL_BIGINT, ftLargeint, 20, TSqlType::szFixed},
    {SQL_REAL, ftFloat, 4, TSqlType::szFixed},
    {SQL_FLOAT, ftFloat, 5, TSqlType::szFixed},
    {SQL_DOUBLE, ftFloat, 5, TSqlType::szFixed},
    {SQL_DECIMAL, ftBCD, 14, TSqlType::szDigits},
    {SQL_NUMERIC, ftBCD, 131, TSqlType::szDigits},
    {SQL_TYPE_DATE, ftDate, 133, TSqlType::szFixed},
    {SQL_TYPE_TIME, ftTime, 134, TSqlType::szFixed},
    {SQL_TYPE_TIMESTAMP, ftDateTime, 135, TSqlType::szFixed},
    {SQL_DATE, ftDate, 133, TSqlType::szFixed},
    {SQL_TIME, ftTime, 134, TSqlType::szFixed},
    {SQL_TIMESTAMP, ftDateTime, 135, TSqlType::szFixed},
    {SQL_GUID, ftGuid, 72, TSqlType::szFixed},
};

}  // namespace

TSqlType FindSqlType(int aSqlType) {
  const auto found = std::ranges::find(kSqlTypes, aSqlType, &TSqlType::FSqlType);
  return found == std::end(kSqlTypes) ? TSqlType{aSqlType, ftUnknown, 132, TSqlType::szFixed} : *found;
}

std::string_view ADOTypeName(int aDataType) {
  static const std::map<int, std::string_view> kNames = {{0, "Empty"},
                                                         {2, "Smallint"},
                                                         {3, "Integer"},
                                                         {4, "Single"},
                                                         {5, "Double"},
                                                         {6, "Currency"},
                                                         {7, "Date"},
                                                         {8, "BSTR"},
                                                         {9, "IDispatch"},
                                                         {10, "Error"},
                                                         {11, "Boolean"},
                                                         {12, "Variant"},
                                                         {13, "IUnknown"},
                                                         {14, "Decimal"},
                                                         {16, "TinyInt"},
                                                         {17, "UnsignedTinyInt"},
                                                         {18, "UnsignedSmallInt"},
                                                         {19, "UnsignedInt"},
                                                         {20, "BigInt"},
                                                         {21, "UnsignedBigInt"},
                                                         {64, "FileTime"},
                                                         {72, "GUID"},
                                                         {128, "Binary"},
                                                         {129, "Char"},
                                                         {130, "WideChar"},
                                                         {131, "Numeric"},
                                                         {132, "UserDefined"},
                                                         {133, "DBDate"},
                                                         {134, "DBTime"},
                                                         {135, "DBTimeStamp"},
                                                         {136, "Chapter"},
                                                         {138, "PropVariant"},
                                                         {139, "VarNumeric"},
                                                         {200, "VarChar"},
                                                         {201, "LongVarChar"},
                                                         {202, "VarWChar"},
                                                         {203, "LongVarWChar"},
                                                         {204, "VarBinary"},
                                                         {205, "LongVarBinary"}};
  const auto found = kNames.find(aDataType);
  return found == kNames.end() ? std::string_view() : found->second;
}

}  // namespace dravik
