#include "tests/support/driver/described_columns.h"

#include <fmt/core.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "platform/ascii.h"
#include "platform/unicode.h"

namespace dravik::test {
namespace {

std::u16string Wide(std::string_view aText) {
  return UTF8ToUnicode(aText);
}

SQLWCHAR* Argument(std::u16string& aText) {
  return reinterpret_cast<SQLWCHAR*>(aText.data());
}

std::string Narrow(const SQLWCHAR* aText) {
  std::u16string text;
  for (; *aText != 0; ++aText) text += static_cast<char16_t>(*aText);
  return UnicodeToUTF8(text);
}

// A value of the current row as text; "NULL" for none.
std::string Text(SQLHSTMT aStatement, SQLUSMALLINT aColumn) {
  std::array<SQLWCHAR, 1024> text{};
  SQLLEN length = 0;
  if (!SQL_SUCCEEDED(SQLGetData(aStatement, aColumn, SQL_C_WCHAR, text.data(), sizeof text, &length)))
    return "?";
  return length == SQL_NULL_DATA ? "NULL" : Narrow(text.data());
}

std::string ZeroForNull(std::string aText) {
  return aText == "NULL" ? "0" : aText;
}

// A pattern that matches exactly this name.
std::string Escaped(std::string_view aName) {
  std::string pattern;
  for (const char each : aName) {
    if (each == '_' || each == '%' || each == '\\') pattern += '\\';
    pattern += each;
  }
  return pattern;
}

SQLLEN NumberAttribute(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLUSMALLINT aField) {
  SQLLEN number = -99;
  SQLColAttributeW(aStatement, aColumn, aField, nullptr, 0, nullptr, &number);
  return number;
}

std::string TextAttribute(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLUSMALLINT aField) {
  std::array<SQLWCHAR, 256> text{};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(
          SQLColAttributeW(aStatement, aColumn, aField, text.data(), sizeof text, &length, nullptr)))
    return "?";
  return Narrow(text.data());
}

SQLSMALLINT ColumnCount(SQLHSTMT aStatement) {
  SQLSMALLINT count = 0;
  SQLNumResultCols(aStatement, &count);
  return count;
}

// The widths that the standard gives the descriptor's numeric fields.
struct TNumericField {
  SQLSMALLINT FField;
  std::size_t FSize;
  const char* FName;
};

constexpr TNumericField kNumericFields[] = {
    {SQL_DESC_CONCISE_TYPE, sizeof(SQLSMALLINT), "CONCISE_TYPE"},
    {SQL_DESC_TYPE, sizeof(SQLSMALLINT), "TYPE"},
    {SQL_DESC_DATETIME_INTERVAL_CODE, sizeof(SQLSMALLINT), "DATETIME_INTERVAL_CODE"},
    {SQL_DESC_LENGTH, sizeof(SQLULEN), "LENGTH"},
    {SQL_DESC_OCTET_LENGTH, sizeof(SQLLEN), "OCTET_LENGTH"},
    {SQL_DESC_DISPLAY_SIZE, sizeof(SQLLEN), "DISPLAY_SIZE"},
    {SQL_DESC_PRECISION, sizeof(SQLSMALLINT), "PRECISION"},
    {SQL_DESC_SCALE, sizeof(SQLSMALLINT), "SCALE"},
    {SQL_DESC_NULLABLE, sizeof(SQLSMALLINT), "NULLABLE"},
    {SQL_DESC_NUM_PREC_RADIX, sizeof(SQLINTEGER), "NUM_PREC_RADIX"},
    {SQL_DESC_UNSIGNED, sizeof(SQLSMALLINT), "UNSIGNED"},
    {SQL_DESC_CASE_SENSITIVE, sizeof(SQLINTEGER), "CASE_SENSITIVE"},
    {SQL_DESC_SEARCHABLE, sizeof(SQLSMALLINT), "SEARCHABLE"},
};

constexpr std::pair<SQLSMALLINT, const char*> kTextFields[] = {
    {SQL_DESC_NAME, "NAME"},
    {SQL_DESC_LABEL, "LABEL"},
    {SQL_DESC_TYPE_NAME, "TYPE_NAME"},
    {SQL_DESC_BASE_COLUMN_NAME, "BASE_COLUMN_NAME"},
    {SQL_DESC_TABLE_NAME, "TABLE_NAME"}};

std::string DescriptorNumber(SQLHDESC aDescriptor, SQLSMALLINT aRecord, const TNumericField& aField) {
  std::array<char, 8> bytes{};
  if (!SQL_SUCCEEDED(SQLGetDescFieldW(aDescriptor, aRecord, aField.FField, bytes.data(), 0, nullptr)))
    return "?";
  std::int64_t value = 0;
  if (aField.FSize == 2) {
    std::int16_t small = 0;
    std::memcpy(&small, bytes.data(), 2);
    value = small;
  } else if (aField.FSize == 4) {
    std::int32_t integer = 0;
    std::memcpy(&integer, bytes.data(), 4);
    value = integer;
  } else {
    std::memcpy(&value, bytes.data(), 8);
  }
  return std::to_string(value);
}

std::string DescriptorText(SQLHDESC aDescriptor, SQLSMALLINT aRecord, SQLSMALLINT aField) {
  std::array<SQLWCHAR, 256> text{};
  SQLINTEGER length = 0;
  if (!SQL_SUCCEEDED(SQLGetDescFieldW(aDescriptor, aRecord, aField, text.data(), sizeof text, &length)))
    return "?";
  return Narrow(text.data());
}

// The C type in which an application reads a column of this SQL type, and the room that one value needs.
std::pair<SQLSMALLINT, SQLLEN> TargetOf(SQLSMALLINT aType, SQLULEN aSize) {
  switch (aType) {
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
      return {SQL_C_WCHAR, static_cast<SQLLEN>((aSize + 1) * sizeof(SQLWCHAR))};
    case SQL_BIGINT:
      return {SQL_C_SBIGINT, sizeof(SQLBIGINT)};
    case SQL_INTEGER:
      return {SQL_C_SLONG, sizeof(SQLINTEGER)};
    case SQL_SMALLINT:
      return {SQL_C_SSHORT, sizeof(SQLSMALLINT)};
    case SQL_DOUBLE:
      return {SQL_C_DOUBLE, sizeof(SQLDOUBLE)};
    case SQL_TYPE_DATE:
      return {SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT)};
    case SQL_TYPE_TIMESTAMP:
      return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    default:
      return {SQL_C_CHAR, static_cast<SQLLEN>(aSize + 1)};
  }
}

std::string Format(SQLSMALLINT aCType, const char* aValue, SQLLEN aLength) {
  if (aLength == SQL_NULL_DATA) return "NULL";
  switch (aCType) {
    case SQL_C_WCHAR:
      return Narrow(reinterpret_cast<const SQLWCHAR*>(aValue));
    case SQL_C_SBIGINT: {
      SQLBIGINT value = 0;
      std::memcpy(&value, aValue, sizeof value);
      return std::to_string(value);
    }
    case SQL_C_SLONG: {
      SQLINTEGER value = 0;
      std::memcpy(&value, aValue, sizeof value);
      return std::to_string(value);
    }
    case SQL_C_SSHORT: {
      SQLSMALLINT value = 0;
      std::memcpy(&value, aValue, sizeof value);
      return std::to_string(value);
    }
    case SQL_C_DOUBLE: {
      SQLDOUBLE value = 0;
      std::memcpy(&value, aValue, sizeof value);
      return fmt::format("{}", value);
    }
    case SQL_C_TYPE_DATE: {
      SQL_DATE_STRUCT date{};
      std::memcpy(&date, aValue, sizeof date);
      return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
    }
    case SQL_C_TYPE_TIMESTAMP: {
      SQL_TIMESTAMP_STRUCT time{};
      std::memcpy(&time, aValue, sizeof time);
      return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{}", time.year, time.month, time.day, time.hour,
                         time.minute, time.second, time.fraction);
    }
    default:
      return aValue;
  }
}

struct TBound {
  SQLSMALLINT FCType;
  std::vector<char> FBuffer;
  SQLLEN FLength = 0;
};

std::string Diagnostic(SQLHSTMT aStatement) {
  std::array<SQLWCHAR, 6> state{};
  std::array<SQLWCHAR, 512> message{};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, aStatement, 1, state.data(), &native, message.data(),
                                    message.size(), &length)))
    return "no record";
  return Narrow(state.data()) + " " + Narrow(message.data());
}

}  // namespace

// Each row of SQLColumns for aTable as aRow gives it.
std::vector<std::string> CataloguedRows(SQLHSTMT aStatement, const std::string& aTable,
                                        const std::function<std::string()>& aRow) {
  SQLFreeStmt(aStatement, SQL_CLOSE);
  std::u16string table = Wide(Escaped(aTable));
  std::vector<std::string> columns;
  if (!SQL_SUCCEEDED(SQLColumnsW(aStatement, nullptr, 0, nullptr, 0, Argument(table), SQL_NTS, nullptr, 0)))
    return {Diagnostic(aStatement)};
  while (SQL_SUCCEEDED(SQLFetch(aStatement))) columns.push_back(aRow());
  SQLFreeStmt(aStatement, SQL_CLOSE);
  return columns;
}

std::vector<std::string> CataloguedColumns(SQLHSTMT aStatement, const std::string& aTable) {
  return CataloguedRows(aStatement, aTable, [&] {
    return fmt::format("{} {} {} {} {} {} {}", Text(aStatement, 4), Text(aStatement, 5), Text(aStatement, 7),
                       ZeroForNull(Text(aStatement, 9)), Text(aStatement, 11),
                       ZeroForNull(Text(aStatement, 10)), Text(aStatement, 6));
  });
}

std::vector<std::string> CataloguedLengths(SQLHSTMT aStatement, const std::string& aTable) {
  return CataloguedRows(aStatement, aTable, [&] {
    return fmt::format("{} {} {} {}", Text(aStatement, 4), Text(aStatement, 7), Text(aStatement, 8),
                       ZeroForNull(Text(aStatement, 16)));
  });
}

std::vector<std::string> DescribedLengths(SQLHSTMT aStatement) {
  std::vector<std::string> columns;
  for (SQLUSMALLINT column = 1; column <= ColumnCount(aStatement); ++column) {
    columns.push_back(fmt::format("{} {} {} {}", TextAttribute(aStatement, column, SQL_DESC_NAME),
                                  NumberAttribute(aStatement, column, SQL_DESC_LENGTH),
                                  NumberAttribute(aStatement, column, SQL_DESC_DISPLAY_SIZE),
                                  NumberAttribute(aStatement, column, SQL_DESC_OCTET_LENGTH)));
  }
  return columns;
}

std::vector<std::string> DescribedColumns(SQLHSTMT aStatement) {
  std::vector<std::string> columns;
  for (SQLUSMALLINT column = 1; column <= ColumnCount(aStatement); ++column) {
    std::array<SQLWCHAR, 256> name{};
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(aStatement, column, name.data(), name.size(), nullptr, &type, &size,
                                       &digits, &nullable))) {
      columns.push_back(Diagnostic(aStatement));
      continue;
    }
    columns.push_back(fmt::format("{} {} {} {} {} {} {}", Narrow(name.data()), type, size, digits, nullable,
                                  NumberAttribute(aStatement, column, SQL_DESC_NUM_PREC_RADIX),
                                  TextAttribute(aStatement, column, SQL_DESC_TYPE_NAME)));
  }
  return columns;
}

std::vector<std::string> Disagreements(SQLHSTMT aStatement, SQLHDBC aConnection) {
  std::vector<std::string> found;
  SQLHDESC descriptor = nullptr;
  SQLGetStmtAttrW(aStatement, SQL_ATTR_IMP_ROW_DESC, &descriptor, 0, nullptr);
  SQLSMALLINT count = 0;
  SQLGetDescFieldW(descriptor, 0, SQL_DESC_COUNT, &count, 0, nullptr);
  if (count != ColumnCount(aStatement))
    found.push_back(fmt::format("COUNT: {} <> {}", ColumnCount(aStatement), count));

  std::set<std::string> types;
  SQLHSTMT typeInfo = nullptr;
  SQLAllocHandle(SQL_HANDLE_STMT, aConnection, &typeInfo);
  SQLGetTypeInfoW(typeInfo, SQL_ALL_TYPES);
  while (SQL_SUCCEEDED(SQLFetch(typeInfo))) types.insert(Text(typeInfo, 1) + " " + Text(typeInfo, 2));
  SQLFreeHandle(SQL_HANDLE_STMT, typeInfo);

  for (SQLUSMALLINT column = 1; column <= ColumnCount(aStatement); ++column) {
    const auto record = static_cast<SQLSMALLINT>(column);
    for (const TNumericField& field : kNumericFields) {
      const std::string attribute =
          std::to_string(NumberAttribute(aStatement, column, static_cast<SQLUSMALLINT>(field.FField)));
      const std::string described = DescriptorNumber(descriptor, record, field);
      if (attribute != described)
        found.push_back(fmt::format("{} {}: {} <> {}", column, field.FName, attribute, described));
    }
    for (const auto& [field, fieldName] : kTextFields) {
      const std::string attribute = TextAttribute(aStatement, column, static_cast<SQLUSMALLINT>(field));
      const std::string described = DescriptorText(descriptor, record, field);
      if (attribute != described)
        found.push_back(fmt::format("{} {}: {} <> {}", column, fieldName, attribute, described));
    }
    std::array<SQLWCHAR, 256> name{};
    SQLSMALLINT type = 0;
    SQLSMALLINT subType = 0;
    SQLLEN length = 0;
    SQLSMALLINT precision = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = 0;
    SQLGetDescRecW(descriptor, record, name.data(), name.size(), nullptr, &type, &subType, &length,
                   &precision, &scale, &nullable);
    const std::string fromRecord = fmt::format("{} {} {} {} {} {} {}", Narrow(name.data()), type, subType,
                                               length, precision, scale, nullable);
    const std::string fromFields =
        fmt::format("{} {} {} {} {} {} {}", TextAttribute(aStatement, column, SQL_DESC_NAME),
                    NumberAttribute(aStatement, column, SQL_DESC_TYPE),
                    NumberAttribute(aStatement, column, SQL_DESC_DATETIME_INTERVAL_CODE),
                    NumberAttribute(aStatement, column, SQL_DESC_OCTET_LENGTH),
                    NumberAttribute(aStatement, column, SQL_DESC_PRECISION),
                    NumberAttribute(aStatement, column, SQL_DESC_SCALE),
                    NumberAttribute(aStatement, column, SQL_DESC_NULLABLE));
    if (fromRecord != fromFields)
      found.push_back(fmt::format("{} record: {} <> {}", column, fromFields, fromRecord));

    const std::string typeName = fmt::format("{} {}", TextAttribute(aStatement, column, SQL_DESC_TYPE_NAME),
                                             NumberAttribute(aStatement, column, SQL_DESC_CONCISE_TYPE));
    if (!types.contains(typeName)) found.push_back(fmt::format("{} not a listed type: {}", column, typeName));
  }
  return found;
}

std::vector<std::string> ReadAsDescribed(SQLHSTMT aStatement, const std::string& aSql) {
  std::u16string sql = Wide(aSql);
  SQLFreeStmt(aStatement, SQL_CLOSE);
  if (!SQL_SUCCEEDED(SQLExecDirectW(aStatement, Argument(sql), SQL_NTS))) return {Diagnostic(aStatement)};
  std::vector<TBound> bound;
  for (SQLUSMALLINT column = 1; column <= ColumnCount(aStatement); ++column) {
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLDescribeColW(aStatement, column, nullptr, 0, nullptr, &type, &size, nullptr, nullptr);
    const auto [cType, room] = TargetOf(type, size);
    bound.push_back({cType, std::vector<char>(static_cast<std::size_t>(room))});
  }
  for (std::size_t i = 0; i < bound.size(); ++i) {
    SQLBindCol(aStatement, static_cast<SQLUSMALLINT>(i + 1), bound[i].FCType, bound[i].FBuffer.data(),
               std::ssize(bound[i].FBuffer), &bound[i].FLength);
  }
  std::vector<std::string> rows;
  for (SQLRETURN fetched = SQLFetch(aStatement); fetched != SQL_NO_DATA; fetched = SQLFetch(aStatement)) {
    if (fetched != SQL_SUCCESS) {
      rows.push_back(fmt::format("row {}: {}", rows.size() + 1, Diagnostic(aStatement)));
      if (fetched == SQL_ERROR) break;
      continue;
    }
    std::vector<std::string> values;
    for (const TBound& each : bound) values.push_back(Format(each.FCType, each.FBuffer.data(), each.FLength));
    rows.push_back(Join(values, "|"));
  }
  SQLFreeStmt(aStatement, SQL_CLOSE);
  SQLFreeStmt(aStatement, SQL_UNBIND);

  // The same rows, read into room enough for any value.
  if (!SQL_SUCCEEDED(SQLExecDirectW(aStatement, Argument(sql), SQL_NTS))) return {Diagnostic(aStatement)};
  std::vector<char> ample(1 << 18);
  for (std::size_t row = 0; SQLFetch(aStatement) == SQL_SUCCESS; ++row) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < bound.size(); ++i) {
      SQLLEN length = 0;
      SQLGetData(aStatement, static_cast<SQLUSMALLINT>(i + 1), bound[i].FCType, ample.data(),
                 std::ssize(ample), &length);
      values.push_back(Format(bound[i].FCType, ample.data(), length));
    }
    const std::string whole = Join(values, "|");
    if (row >= rows.size() || rows[row] != whole) rows.push_back(fmt::format("row {}: {}", row + 1, whole));
  }
  SQLFreeStmt(aStatement, SQL_CLOSE);
  return rows;
}

}  // namespace dravik::test
