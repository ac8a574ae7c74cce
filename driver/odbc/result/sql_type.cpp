#include "driver/odbc/result/sql_type.h"

#include <algorithm>
#include <charconv>

#include "platform/ascii.h"

namespace dravik::driver {
namespace {

// A T24 number may pass 32 bits, so every integer is a 64-bit one. The server writes a date time to the
// minute, and its text form has the seconds.
constexpr TSqlType kSqlTypes[] = {
    {"text", "TEXT", SQL_WLONGVARCHAR, SQL_WLONGVARCHAR, 0, 65536, 0, 0, std::nullopt, std::nullopt, "'", "",
     SQL_SEARCHABLE},
    {"character", "VARCHAR", SQL_WVARCHAR, SQL_WVARCHAR, 0, 0, 0, 0, std::nullopt, std::nullopt, "'",
     "length", SQL_SEARCHABLE},
    {"integer", "BIGINT", SQL_BIGINT, SQL_BIGINT, 0, 19, sizeof(SQLBIGINT), 20, 0, 10, "", "",
     SQL_ALL_EXCEPT_LIKE},
    {"float", "DOUBLE", SQL_DOUBLE, SQL_DOUBLE, 0, 15, sizeof(SQLDOUBLE), 24, std::nullopt, 10, "", "",
     SQL_ALL_EXCEPT_LIKE},
    {"date", "DATE", SQL_TYPE_DATE, SQL_DATETIME, SQL_CODE_DATE, 10, sizeof(SQL_DATE_STRUCT), 10,
     std::nullopt, std::nullopt, "'", "", SQL_ALL_EXCEPT_LIKE},
    {"datetime", "TIMESTAMP", SQL_TYPE_TIMESTAMP, SQL_DATETIME, SQL_CODE_TIMESTAMP, 19,
     sizeof(SQL_TIMESTAMP_STRUCT), 19, 0, std::nullopt, "'", "", SQL_ALL_EXCEPT_LIKE},
};

std::string_view Trimmed(std::string_view aText) {
  while (!aText.empty() && aText.front() == ' ') aText.remove_prefix(1);
  while (!aText.empty() && aText.back() == ' ') aText.remove_suffix(1);
  return aText;
}

}  // namespace

std::span<const TSqlType> SqlTypes() {
  return kSqlTypes;
}

const TSqlType* FindSqlType(std::string_view aDeclaration, SQLULEN* aSize) {
  const std::size_t bracket = aDeclaration.find('(');
  const std::string_view word = Trimmed(aDeclaration.substr(0, bracket));
  const auto* type =
      std::ranges::find_if(kSqlTypes, [&](const TSqlType& each) { return SameText(each.FDeclared, word); });
  if (type == std::end(kSqlTypes)) return nullptr;
  if (aSize && bracket != std::string_view::npos) {
    const std::string_view number = Trimmed(aDeclaration.substr(bracket + 1));
    std::from_chars(number.data(), number.data() + number.size(), *aSize);
  }
  return type;
}

}  // namespace dravik::driver
