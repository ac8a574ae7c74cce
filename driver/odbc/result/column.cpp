#include "driver/odbc/result/column.h"

#include "driver/odbc/sqlite/wide_calls.h"

namespace dravik::driver {
namespace {

// Not in the standard's headers for every version.
constexpr SQLUSMALLINT kDescRowVersion = 35;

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

std::optional<SQLLEN> NumberOfServerType(const TColumn& aColumn, SQLUSMALLINT aField) {
  const TSqlType& type = *aColumn.FSqlType;
  switch (aField) {
    case SQL_DESC_CONCISE_TYPE:
      return type.FType;
    case SQL_DESC_TYPE:
      return type.FVerboseType;
    case SQL_DESC_DATETIME_INTERVAL_CODE:
      return type.FDateTimeSub;
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
      return 0;
    case SQL_DESC_LENGTH:
    case SQL_COLUMN_PRECISION:
      return static_cast<SQLLEN>(aColumn.FSize);
    case SQL_DESC_PRECISION:
      return type.IsNumber() ? static_cast<SQLLEN>(aColumn.FSize) : aColumn.FDecimalDigits;
    case SQL_DESC_SCALE:
    case SQL_COLUMN_SCALE:
      return aColumn.FDecimalDigits;
    case SQL_DESC_OCTET_LENGTH:
    case SQL_COLUMN_LENGTH:
      return type.OctetLength(aColumn.FSize);
    case SQL_DESC_DISPLAY_SIZE:
      return type.DisplaySize(aColumn.FSize);
    case SQL_DESC_NULLABLE:
    case SQL_COLUMN_NULLABLE:
      return aColumn.FNullable;
    case SQL_DESC_UNSIGNED:
      return type.IsNumber() ? SQL_FALSE : SQL_TRUE;
    case SQL_DESC_FIXED_PREC_SCALE:
    case SQL_DESC_AUTO_UNIQUE_VALUE:
    case kDescRowVersion:
      return SQL_FALSE;
    case SQL_DESC_UPDATABLE:
      return SQL_ATTR_READONLY;
    case SQL_DESC_CASE_SENSITIVE:
      return type.IsText() ? SQL_TRUE : SQL_FALSE;
    case SQL_DESC_SEARCHABLE:
      return type.FSearchable;
    case SQL_DESC_NUM_PREC_RADIX:
      return type.FRadix.value_or(0);
    case SQL_DESC_UNNAMED:
      return aColumn.FName.empty() ? SQL_UNNAMED : SQL_NAMED;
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
  SQLULEN declaredSize = 0;
  const TSqlType* type = FindSqlType(aField.FType, &declaredSize);
  if (!type) throw Exception("Invalid field type \"{}\"", std::string_view(aField.FType).substr(0, 9));
  return OfType(aField.FName, *type, aField.FSize > 0 ? static_cast<SQLULEN>(aField.FSize) : declaredSize);
}

TColumn TColumn::OfType(std::string aName, const TSqlType& aType, SQLULEN aDeclaredSize) {
  return {.FName = std::move(aName),
          .FType = aType.FType,
          .FSize = aType.ColumnSize(aDeclaredSize),
          .FDecimalDigits = aType.FDecimalDigits.value_or(0),
          .FNullable = SQL_NULLABLE,
          .FSqlType = &aType};
}

void TColumn::Refine(const TFileColumn& aColumn) {
  SQLULEN declaredSize = 0;
  if (const TSqlType* type = FindSqlType(aColumn.FDeclaredType, &declaredSize)) {
    *this = OfType(aColumn.FName, *type, declaredSize);
  }
  FName = aColumn.FName;
  FDeclaredType = aColumn.FDeclaredType;
}

bool TColumn::IsNumber() const {
  return FType == SQL_INTEGER || FType == SQL_BIGINT || FType == SQL_DOUBLE || FType == SQL_SMALLINT;
}

std::optional<SQLLEN> TColumn::NumberAttribute(SQLUSMALLINT aField) const {
  if (FSqlType) return NumberOfServerType(*this, aField);
  if (aField == SQL_DESC_CONCISE_TYPE) return FType;
  if (aField == SQL_DESC_TYPE && IsText()) return FType;
  if (IsText() &&
      (aField == SQL_DESC_OCTET_LENGTH || aField == SQL_COLUMN_LENGTH || aField == SQL_DESC_DISPLAY_SIZE))
    return LongestTextBytes(FSize);
  return std::nullopt;
}

std::optional<std::string> TColumn::TextAttribute(SQLUSMALLINT aField) const {
  switch (aField) {
    case SQL_COLUMN_NAME:
    case SQL_DESC_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
      return FName;
    default:
      break;
  }
  if (!FSqlType) return std::nullopt;
  switch (aField) {
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME:
      return std::string(FSqlType->FName);
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
      return std::string(FSqlType->FLiteralQuote);
    // A result is no table of the source: it may come from an outer query or an expression.
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_CATALOG_NAME:
      return std::string();
    default:
      return std::nullopt;
  }
}

}  // namespace dravik::driver
