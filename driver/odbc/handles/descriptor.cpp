#include "driver/odbc/handles/descriptor.h"

#include <algorithm>

#include "driver/odbc/handles/statement.h"

namespace dravik::driver {
namespace {

// Not in the standard's headers for every version.
constexpr SQLSMALLINT kDescRowVersion = 35;

// The width in which each numeric record field of a row descriptor is handed out.
enum TWidth { wSmall, wInteger, wLength };

struct TRecordField {
  SQLSMALLINT FField;
  TWidth FWidth;
  bool FIsText = false;
};

constexpr TRecordField kImpRowFields[] = {
    {SQL_DESC_AUTO_UNIQUE_VALUE, wInteger},
    {SQL_DESC_BASE_COLUMN_NAME, wSmall, true},
    {SQL_DESC_BASE_TABLE_NAME, wSmall, true},
    {SQL_DESC_CASE_SENSITIVE, wInteger},
    {SQL_DESC_CATALOG_NAME, wSmall, true},
    {SQL_DESC_CONCISE_TYPE, wSmall},
    {SQL_DESC_DATETIME_INTERVAL_CODE, wSmall},
    {SQL_DESC_DATETIME_INTERVAL_PRECISION, wInteger},
    {SQL_DESC_DISPLAY_SIZE, wLength},
    {SQL_DESC_FIXED_PREC_SCALE, wSmall},
    {SQL_DESC_LABEL, wSmall, true},
    {SQL_DESC_LENGTH, wLength},
    {SQL_DESC_LITERAL_PREFIX, wSmall, true},
    {SQL_DESC_LITERAL_SUFFIX, wSmall, true},
    {SQL_DESC_LOCAL_TYPE_NAME, wSmall, true},
    {SQL_DESC_NAME, wSmall, true},
    {SQL_DESC_NULLABLE, wSmall},
    {SQL_DESC_NUM_PREC_RADIX, wInteger},
    {SQL_DESC_OCTET_LENGTH, wLength},
    {SQL_DESC_PRECISION, wSmall},
    {kDescRowVersion, wSmall},
    {SQL_DESC_SCALE, wSmall},
    {SQL_DESC_SCHEMA_NAME, wSmall, true},
    {SQL_DESC_SEARCHABLE, wSmall},
    {SQL_DESC_TABLE_NAME, wSmall, true},
    {SQL_DESC_TYPE, wSmall},
    {SQL_DESC_TYPE_NAME, wSmall, true},
    {SQL_DESC_UNNAMED, wSmall},
    {SQL_DESC_UNSIGNED, wSmall},
    {SQL_DESC_UPDATABLE, wSmall},
};

void StoreNumber(SQLPOINTER aValue, TWidth aWidth, SQLLEN aNumber) {
  switch (aWidth) {
    case wSmall:
      StoreAs<SQLSMALLINT>(aValue, aNumber);
      break;
    case wInteger:
      StoreAs<SQLINTEGER>(aValue, aNumber);
      break;
    case wLength:
      StoreAs<SQLLEN>(aValue, aNumber);
      break;
  }
}

// The verbose type and the date code of a C type.
std::pair<SQLSMALLINT, SQLSMALLINT> VerboseType(SQLSMALLINT aCType) {
  switch (aCType) {
    case SQL_C_TYPE_DATE:
      return {SQL_DATETIME, SQL_CODE_DATE};
    case SQL_C_TYPE_TIME:
      return {SQL_DATETIME, SQL_CODE_TIME};
    case SQL_C_TYPE_TIMESTAMP:
      return {SQL_DATETIME, SQL_CODE_TIMESTAMP};
    default:
      return {aCType, 0};
  }
}

}  // namespace

const TSqliteHandle& TDescImpl::GetSQLiteHandle() const {
  return FStatement.LastingStatement();
}

SQLSMALLINT TDescImpl::Count() const {
  switch (FKind) {
    case dkImpRow:
      return FStatement.ColumnCount();
    case dkAppRow:
      return static_cast<SQLSMALLINT>(FStatement.Rows().Bindings().HighestBound());
    default:
      return 0;  // no statement has parameters
  }
}

SQLRETURN TDescImpl::SQLGetDescFieldW(SQLSMALLINT aRecord, SQLSMALLINT aField, SQLPOINTER aValue,
                                      SQLINTEGER aSize, SQLINTEGER* aLength) {
  switch (aField) {
    case SQL_DESC_ALLOC_TYPE:
    case SQL_DESC_COUNT:
    case SQL_DESC_ARRAY_SIZE:
    case SQL_DESC_ARRAY_STATUS_PTR:
    case SQL_DESC_BIND_OFFSET_PTR:
    case SQL_DESC_BIND_TYPE:
    case SQL_DESC_ROWS_PROCESSED_PTR:
      return HeaderField(aField, aValue);
    default:
      break;
  }
  if (aRecord == 0) throw ERefused("07009");  // there are no bookmarks
  if (aRecord < 0) throw ERefused("07009");
  if (aRecord > Count()) return SQL_NO_DATA;
  if (FKind == dkAppRow) return AppRowField(aRecord, aField, aValue);
  return ImpRowField(aRecord, aField, TTextBuffer::InBytes(aValue, aSize), aValue, aLength);
}

SQLRETURN TDescImpl::HeaderField(SQLSMALLINT aField, SQLPOINTER aValue) {
  const TRowsetAttributes& rowset = FStatement.Rows().Bindings().Attributes();
  const bool isRow = FKind == dkAppRow || FKind == dkImpRow;
  switch (aField) {
    case SQL_DESC_ALLOC_TYPE:
      StoreAs<SQLSMALLINT>(aValue, SQL_DESC_ALLOC_AUTO);
      return SQL_SUCCESS;
    case SQL_DESC_COUNT:
      StoreAs<SQLSMALLINT>(aValue, Count());
      return SQL_SUCCESS;
    case SQL_DESC_ARRAY_SIZE:
      if (FKind == dkImpRow || FKind == dkImpParam) throw ERefused("HY091");
      StoreAs<SQLULEN>(aValue, FKind == dkAppRow ? rowset.FRowArraySize : 1);
      return SQL_SUCCESS;
    case SQL_DESC_ARRAY_STATUS_PTR:
      if (FKind != dkImpRow) break;  // the row operation array is not kept
      StoreAs<SQLULEN>(aValue, rowset.FRowStatusPtr);
      return SQL_SUCCESS;
    case SQL_DESC_ROWS_PROCESSED_PTR:
      if (FKind != dkImpRow) throw ERefused("HY091");
      StoreAs<SQLULEN>(aValue, rowset.FRowsFetchedPtr);
      return SQL_SUCCESS;
    case SQL_DESC_BIND_OFFSET_PTR:
    case SQL_DESC_BIND_TYPE:
      if (FKind == dkImpRow || FKind == dkImpParam) throw ERefused("HY091");
      if (!isRow) break;
      if (aField == SQL_DESC_BIND_TYPE) {
        StoreAs<SQLINTEGER>(aValue, rowset.FBindType);
      } else {
        StoreAs<SQLULEN>(aValue, rowset.FBindOffsetPtr);
      }
      return SQL_SUCCESS;
    default:
      break;
  }
  throw ERefused(kNotImplemented);
}

SQLRETURN TDescImpl::AppRowField(SQLSMALLINT aRecord, SQLSMALLINT aField, SQLPOINTER aValue) {
  const TTarget* binding = FStatement.Rows().Bindings().Binding(static_cast<SQLUSMALLINT>(aRecord));
  const TTarget target = binding ? *binding : TTarget{SQL_C_DEFAULT, nullptr, 0, nullptr};
  const auto [verboseType, dateCode] = VerboseType(target.FType);
  switch (aField) {
    case SQL_DESC_CONCISE_TYPE:
      StoreAs<SQLSMALLINT>(aValue, target.FType);
      return SQL_SUCCESS;
    case SQL_DESC_TYPE:
      StoreAs<SQLSMALLINT>(aValue, verboseType);
      return SQL_SUCCESS;
    case SQL_DESC_DATETIME_INTERVAL_CODE:
      StoreAs<SQLSMALLINT>(aValue, dateCode);
      return SQL_SUCCESS;
    case SQL_DESC_DATA_PTR:
      StoreAs<SQLPOINTER>(aValue, target.FValue);
      return SQL_SUCCESS;
    case SQL_DESC_OCTET_LENGTH:
      StoreAs<SQLLEN>(aValue, target.FBufferLen);
      return SQL_SUCCESS;
    case SQL_DESC_INDICATOR_PTR:
    case SQL_DESC_OCTET_LENGTH_PTR:
      StoreAs<SQLLEN*>(aValue, target.FStrLenOrInd);
      return SQL_SUCCESS;
    case SQL_DESC_LENGTH:
    case SQL_DESC_PRECISION:
    case SQL_DESC_SCALE:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION:
      throw ERefused(kNotImplemented);
    default:
      throw ERefused("HY091");
  }
}

SQLRETURN TDescImpl::ImpRowField(SQLSMALLINT aRecord, SQLSMALLINT aField, const TTextBuffer& aText,
                                 SQLPOINTER aValue, SQLINTEGER* aLength) {
  if (FKind != dkImpRow) throw ERefused("07009");
  const auto* field = std::ranges::find(kImpRowFields, aField, &TRecordField::FField);
  if (field == std::end(kImpRowFields)) throw ERefused("HY091");
  const TStmtImpl::TColumnField answer =
      FStatement.DescribeField(static_cast<SQLUSMALLINT>(aRecord), static_cast<SQLUSMALLINT>(aField));
  if (!SQL_SUCCEEDED(answer.FResult)) throw ERefused(kNotImplemented);
  if (const auto* text = std::get_if<std::string>(&answer.FValue)) {
    return AnswerText(*text, aText, aLength, Diagnostics());
  }
  StoreNumber(aValue, field->FWidth, std::get<SQLLEN>(answer.FValue));
  return SQL_SUCCESS;
}

SQLRETURN TDescImpl::SQLGetDescRecW(SQLSMALLINT aRecord, const TDescRecBuffers& aBuffers) {
  if (FKind != dkImpRow) {
    if (aRecord > Count()) return SQL_NO_DATA;
    throw ERefused(kNotImplemented);
  }
  if (aRecord < 1) throw ERefused("07009");
  if (aRecord > Count()) return SQL_NO_DATA;
  const auto number = [&](SQLSMALLINT aField) {
    return std::get<SQLLEN>(FStatement.DescribeField(static_cast<SQLUSMALLINT>(aRecord), aField).FValue);
  };
  Store(aBuffers.FType, number(SQL_DESC_TYPE));
  Store(aBuffers.FSubType, number(SQL_DESC_DATETIME_INTERVAL_CODE));
  Store(aBuffers.FLength, number(SQL_DESC_OCTET_LENGTH));
  Store(aBuffers.FPrecision, number(SQL_DESC_PRECISION));
  Store(aBuffers.FScale, number(SQL_DESC_SCALE));
  Store(aBuffers.FNullable, number(SQL_DESC_NULLABLE));
  const TStmtImpl::TColumnField name =
      FStatement.DescribeField(static_cast<SQLUSMALLINT>(aRecord), SQL_DESC_NAME);
  return AnswerText(std::get<std::string>(name.FValue), aBuffers.FName, aBuffers.FNameLength, Diagnostics());
}

}  // namespace dravik::driver
