#include "driver/odbc/result/column.h"

#include <algorithm>

#include "driver/odbc/sqlite/wide_calls.h"

namespace dravik::driver {
namespace {

constexpr SQLULEN kBigintDigits = 19;
constexpr SQLULEN kSizeOfTheField = 0;

struct TFieldType {
  std::string_view FText;
  SQLSMALLINT FType;
  SQLULEN FSize;
};

// The sizes are those that the executed statement will report.
constexpr TFieldType kFieldTypes[] = {{"character", SQL_WVARCHAR, kSizeOfTheField},
                                      {"text", SQL_WLONGVARCHAR, 65536},
                                      {"integer", SQL_INTEGER, 10},
                                      {"float", SQL_DOUBLE, 54},
                                      {"date", SQL_TYPE_DATE, 10},
                                      {"datetime", SQL_TYPE_TIMESTAMP, 32}};

SQLSMALLINT UnicodeType(SQLSMALLINT aType) {
  switch (aType) {
    case SQL_CHAR:
      return SQL_WCHAR;
    case SQL_VARCHAR:
      return SQL_WVARCHAR;
    case SQL_LONGVARCHAR:
      return SQL_WLONGVARCHAR;
    default:
      return aType;
  }
}

std::optional<SQLLEN> BigintAttribute(SQLUSMALLINT aField) {
  switch (aField) {
    case SQL_COLUMN_PRECISION:
    case SQL_DESC_PRECISION:
    case SQL_DESC_LENGTH:
      return kBigintDigits;
    case SQL_DESC_DISPLAY_SIZE:
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_OCTET_LENGTH:
      return kBigintDigits + 1;  // with the sign
    default:
      return std::nullopt;
  }
}

}  // namespace

TColumn TColumn::FromStatement(const TSqliteHandle& aStatement, SQLUSMALLINT aNumber) {
  TColumn column;
  aStatement.Check(ReadNarrowText(
      [&](SQLCHAR* name, SQLSMALLINT size) {
        return SqliteOdbc().SQLDescribeCol(aStatement.Get(), aNumber, name, size, nullptr, &column.FType,
                                           &column.FSize, &column.FDecimalDigits, &column.FNullable);
      },
      column.FName));
  column.FType = UnicodeType(column.FType);
  return column;
}

TColumn TColumn::FromField(const TFieldDesc& aField) {
  const std::string_view text = std::string_view(aField.FType).substr(0, 9);
  const auto* type = std::ranges::find(kFieldTypes, text, &TFieldType::FText);
  if (type == std::end(kFieldTypes)) throw Exception("Invalid field type \"{}\"", text);
  return {aField.FName, type->FType, type->FSize == kSizeOfTheField ? aField.FSize : type->FSize};
}

void TColumn::Refine(const TFileColumn& aColumn) {
  FName = aColumn.FName;
  FDeclaredType = aColumn.FDeclaredType;
  if (aColumn.FNeeds64Bits) {
    FType = SQL_BIGINT;
    FSize = kBigintDigits;
  }
}

bool TColumn::IsNumber() const {
  return FType == SQL_INTEGER || FType == SQL_BIGINT || FType == SQL_DOUBLE || FType == SQL_SMALLINT;
}

std::optional<SQLLEN> TColumn::NumberAttribute(SQLUSMALLINT aField) const {
  if (aField == SQL_DESC_CONCISE_TYPE) return FType;
  if (aField == SQL_DESC_TYPE && (IsText() || FType == SQL_BIGINT)) return FType;
  if (IsText() && (aField == SQL_DESC_OCTET_LENGTH || aField == SQL_COLUMN_LENGTH))
    return FSize * sizeof(SQLWCHAR);
  return FType == SQL_BIGINT ? BigintAttribute(aField) : std::nullopt;
}

std::optional<std::string> TColumn::TextAttribute(SQLUSMALLINT aField) const {
  switch (aField) {
    case SQL_COLUMN_NAME:
    case SQL_DESC_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
      return FName;
    case SQL_DESC_TYPE_NAME:
      if (FType == SQL_BIGINT) return "BIGINT";
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace dravik::driver
