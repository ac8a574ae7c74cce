#pragma once

#include <sqlext.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dravik::driver {

// The most bytes that one character takes in what the driver hands out: four in UTF-8, and two UTF-16 units
// of two bytes each beyond the basic plane. Applications size their buffers by the octet length and the
// display size, so both make room for the longest form of a text of its size.
constexpr SQLLEN kMostBytesOfACharacter = 4;

// The bytes of the longest UTF-8 or UTF-16 form of a text of aCharacters.
constexpr SQLLEN LongestTextBytes(SQLULEN aCharacters) {
  return static_cast<SQLLEN>(aCharacters) * kMostBytesOfACharacter;
}

// One of the types in which the server writes a column, as every call of the driver describes it:
// SQLDescribeCol, SQLColAttribute, the row descriptor, SQLColumns and SQLGetTypeInfo answer from this.
struct TSqlType {
  // The column's size in the standard's sense: characters for a text, digits for a number, the length of the
  // text form for a date. Text columns take it from their declaration.
  SQLULEN ColumnSize(SQLULEN aDeclaredSize) const { return FSize == 0 ? aDeclaredSize : FSize; }
  // The most bytes that a value takes, as narrow or as wide text for a text.
  SQLLEN OctetLength(SQLULEN aColumnSize) const {
    return FOctetLength == 0 ? LongestTextBytes(aColumnSize) : FOctetLength;
  }
  // What its text form takes; for a text, in bytes of its longest form, since applications that read narrow
  // text make room for this many bytes.
  SQLLEN DisplaySize(SQLULEN aColumnSize) const {
    return FDisplaySize == 0 ? LongestTextBytes(aColumnSize) : FDisplaySize;
  }
  bool IsText() const { return FType == SQL_WVARCHAR || FType == SQL_WLONGVARCHAR; }
  bool IsNumber() const { return FRadix.has_value(); }

  std::string_view
      FDeclared;  // the word with which the server declares it, such as "character" in "character(35)"
  std::string_view FName;    // TYPE_NAME
  SQLSMALLINT FType;         // the concise type
  SQLSMALLINT FVerboseType;  // SQL_DESC_TYPE
  SQLSMALLINT FDateTimeSub;  // SQL_DESC_DATETIME_INTERVAL_CODE; 0 for a type that is no date
  SQLULEN FSize;             // 0: the declared size
  SQLLEN FOctetLength;       // 0: the longest form of a text of the column's size
  SQLLEN FDisplaySize;       // 0: the same
  std::optional<SQLSMALLINT> FDecimalDigits;
  std::optional<SQLSMALLINT> FRadix;  // for the numbers only
  std::string_view FLiteralQuote;
  std::string_view FCreateParams;
  SQLSMALLINT FSearchable;
};

// In the order in which SQLGetTypeInfo lists them.
std::span<const TSqlType> SqlTypes();

// The type of a declaration such as "character(35)", "integer" or "datetime"; nothing for one that the server
// does not write. aSize gets the number in brackets, when there is one.
const TSqlType* FindSqlType(std::string_view aDeclaration, SQLULEN* aSize = nullptr);

}  // namespace dravik::driver
