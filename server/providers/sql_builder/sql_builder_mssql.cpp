#include "server/providers/sql_builder/sql_builder_mssql.h"

#include "platform/ascii.h"

namespace dravik {
namespace {

constexpr int kIntegerTextLength = 20;
constexpr int kMaxVarcharLength = 8000;
constexpr int kMaxNVarcharLength = 4000;
// Orders by code point and tells cases apart.
constexpr std::string_view kBinaryCollation = "Latin1_General_100_BIN2";

int TextLength(const TT24Field& aField) {
  if (aField.FieldType() == ftInteger) return kIntegerTextLength;
  const bool isDate = aField.FieldType() == ftDate || aField.FieldType() == ftDateTime;
  return isDate ? static_cast<int>(aField.Size().size()) : aField.ColumnSize();
}

}  // namespace

std::string_view TSQLBuilderMSSQL::IdAndSize() const {
  return "t.RECID, datalength(t.XMLRECORD)";
}

// The value of an element is its text, so that an empty value is NULL as it is on the other back ends:
// value() would give '' for it, and 0 as a number.
std::string TSQLBuilderMSSQL::FieldT24toDB(const TT24Field& aField, TReading aReading) const {
  const std::string place = aField.IsLocalField() ? '[' + LocalPlace(aField) + ']' : "";
  const std::string type = SqlType(aField, aReading);
  const std::string value =
      fmt::format("XMLRECORD.value('((/row/c{}{})[1]/text())[1]', '{}')", aField.Index(), place, type);
  // Texts compare and sort by their characters and case, as on jBASE, whatever the database's collation.
  return type.starts_with("nvarchar") ? fmt::format("{} COLLATE {}", value, kBinaryCollation) : value;
}

std::string TSQLBuilderMSSQL::SqlType(const TT24Field& aField, TReading aReading) const {
  if (aReading == rdFloat || (aReading == rdTyped && aField.FieldType() == ftFloat)) return "float";
  // Account numbers have 16 digits.
  if (aReading == rdTyped && aField.FieldType() == ftInteger) return "bigint";
  // In a varchar every letter outside the database's code page is "?", so that different names are equal.
  const bool isWide = aField.FieldType() == ftVarchar;
  const int length = TextLength(aField);
  const bool isSized = length >= 1 && length <= (isWide ? kMaxNVarcharLength : kMaxVarcharLength);
  return fmt::format("{}({})", isWide ? "nvarchar" : "varchar", isSized ? std::to_string(length) : "max");
}

std::string TSQLBuilderMSSQL::Exists(std::string_view aXPath) const {
  return fmt::format("XMLRECORD.exist({}) = 1", aXPath);
}

std::string TSQLBuilderMSSQL::EmptyEqualIndexed(const TTableIndex& aIndex) const {
  return fmt::format("({0} = '' or {0} is null)", aIndex.FExpression);
}

std::string TSQLBuilderMSSQL::EmptyNotEqualIndexed(const TTableIndex& aIndex) const {
  return fmt::format("{} <> ''", aIndex.FExpression);
}

std::string TSQLBuilderMSSQL::EmptyEqualNotIndexed(std::string_view aValue) const {
  return fmt::format("(datalength({0}) = 0 or {0} is null)", aValue);
}

std::string TSQLBuilderMSSQL::EmptyNotEqualNotIndexed(std::string_view aValue) const {
  return fmt::format("datalength({}) > 0", aValue);
}

bool TSQLBuilderMSSQL::IsFieldValid(std::string_view aName) const {
  return !FindIndex(aName, itAny);
}

std::string TSQLBuilderMSSQL::Literal(std::string_view aText) const {
  return (IsAscii(aText) ? "" : "N") + QuotedStr(aText);
}

// Such a column has the type of its index. The average of an int column would be an int, and such a column
// compared with a text fails on a text that is no number.
std::string TSQLBuilderMSSQL::DatabaseColumn(std::string_view aName, const TT24Field& aField,
                                             TReading aReading) const {
  const TTableIndex* index = FindIndex(aName, itAny);
  const bool isNumber = index && index->FIndexType == itNumber;
  if (aReading == rdFloat || (aReading == rdText && isNumber)) {
    return fmt::format("cast({} as {})", aName, SqlType(aField, aReading));
  }
  return std::string(aName);
}

// bigint by int is a whole number there, but not on the other back ends.
std::string TSQLBuilderMSSQL::Divisor(std::string aValue) const {
  return fmt::format("cast({} as float)", aValue);
}

std::string TSQLBuilderMSSQL::TopClause(int aRows) const {
  return fmt::format("top {} ", aRows);
}

}  // namespace dravik
