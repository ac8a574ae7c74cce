#include <cstdint>
#include <limits>

#include "driver/odbc/handles/statement.h"
#include "driver/odbc/sqlite/wide_calls.h"

namespace dravik::driver {
namespace {

// Not in the standard: some applications ask with it whether a column belongs to the key.
constexpr SQLUSMALLINT kColumnIsKey = 1212;

std::optional<TDescImpl::TKind> DescriptorOf(SQLINTEGER aAttribute) {
  switch (aAttribute) {
    case SQL_ATTR_APP_ROW_DESC:
      return TDescImpl::dkAppRow;
    case SQL_ATTR_IMP_ROW_DESC:
      return TDescImpl::dkImpRow;
    case SQL_ATTR_APP_PARAM_DESC:
      return TDescImpl::dkAppParam;
    case SQL_ATTR_IMP_PARAM_DESC:
      return TDescImpl::dkImpParam;
    default:
      return std::nullopt;
  }
}

}  // namespace

SQLRETURN TStmtImpl::SQLDescribeColW(SQLUSMALLINT aColumn, const TDescribeBuffers& aBuffers) {
  TColumn column = FResult.Column(aColumn);
  const bool isPrepared = aColumn <= FPreparedFields.size();
  if (isPrepared) column = TColumn::FromField(FPreparedFields[aColumn - 1]);

  Store(aBuffers.FDataType, column.FType);
  Store(aBuffers.FColumnSize, column.FSize);
  Store(aBuffers.FDecimalDigits, column.FDecimalDigits);
  Store(aBuffers.FNullable, column.FNullable);
  const TCopiedText name = CopyToOdbcBuffer(column.FName, aBuffers.FName);
  Store(aBuffers.FNameLength, name.FFullLength);
  return Diagnostics().ReportTruncation(name.FTruncated && !isPrepared);
}

SQLRETURN TStmtImpl::SQLColAttributeW(SQLUSMALLINT aColumn, SQLUSMALLINT aField,
                                      const TAttributeBuffers& aBuffers) {
  return ColumnAttribute(SqliteOdbc().SQLColAttribute, aColumn, aField, aBuffers);
}

SQLRETURN TStmtImpl::SQLColAttributesW(SQLUSMALLINT aColumn, SQLUSMALLINT aField,
                                       const TAttributeBuffers& aBuffers) {
  if (aField != SQL_COLUMN_UPDATABLE && aField != kColumnIsKey) {
    return ColumnAttribute(SqliteOdbc().SQLColAttributes, aColumn, aField, aBuffers);
  }
  Store(aBuffers.FNumber, SQL_ATTR_READONLY);
  if (aBuffers.FNumber && aField == SQL_COLUMN_UPDATABLE) Store(aBuffers.FTextLength, sizeof(SQLINTEGER));
  return SQL_SUCCESS;
}

TStmtImpl::TColumnField TStmtImpl::DescribeField(SQLUSMALLINT aColumn, SQLUSMALLINT aField) const {
  return ColumnField(SqliteOdbc().SQLColAttribute, aColumn, aField);
}

TStmtImpl::TColumnField TStmtImpl::ColumnField(TColAttributeFunction aFunction, SQLUSMALLINT aColumn,
                                               SQLUSMALLINT aField) const {
  const TColumn& column = FResult.Column(aColumn);
  if (auto text = column.TextAttribute(aField)) return {SQL_SUCCESS, std::move(*text)};
  if (const auto number = column.NumberAttribute(aField)) return {SQL_SUCCESS, *number};
  SQLLEN number = 0;
  const auto call = [&](SQLCHAR* text, SQLSMALLINT size) {
    SQLSMALLINT length = 0;
    return aFunction(SQLiteStatement(), aColumn, aField, text, size, &length, &number);
  };
  if (IsTextColumnAttribute(aField)) {
    std::string text;
    const SQLRETURN result = ReadNarrowText(call, text);
    return {result, std::move(text)};
  }
  const SQLRETURN result = call(nullptr, 0);
  return {result, number};
}

SQLRETURN TStmtImpl::ColumnAttribute(TColAttributeFunction aFunction, SQLUSMALLINT aColumn,
                                     SQLUSMALLINT aField, const TAttributeBuffers& aBuffers) {
  if (aField == SQL_DESC_COUNT || aField == SQL_COLUMN_COUNT) {
    Store(aBuffers.FNumber, ColumnCount());
    return SQL_SUCCESS;
  }
  const TColumnField field = ColumnField(aFunction, aColumn, aField);
  if (!SQL_SUCCEEDED(field.FResult)) return field.FResult;
  if (const auto* text = std::get_if<std::string>(&field.FValue)) {
    return AnswerText(*text, aBuffers.FText, aBuffers.FTextLength, Diagnostics());
  }
  Store(aBuffers.FNumber, std::get<SQLLEN>(field.FValue));
  return field.FResult;
}

SQLRETURN TStmtImpl::SQLSetStmtAttrW(SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aLength) {
  const auto value = reinterpret_cast<SQLULEN>(aValue);
  switch (aAttribute) {
    case SQL_ATTR_QUERY_TIMEOUT:
      return SQL_SUCCESS;
    case SQL_ATTR_MAX_ROWS:
      SetMaxRows(value);
      return SQL_SUCCESS;
    case SQL_ATTR_USE_BOOKMARKS:
      throw ERefused(kNotImplemented);
    case SQL_ATTR_METADATA_ID:
      FMetadataId = value == SQL_TRUE;
      return SQL_SUCCESS;
    case SQL_ROWSET_SIZE:
    case SQL_ATTR_ROW_ARRAY_SIZE:
      if (static_cast<SQLLEN>(value) < 1) throw ERefused("HY024");
      if (!FJob.IsRealtime() || (aAttribute == SQL_ATTR_ROW_ARRAY_SIZE && value == 1)) break;
      if (aAttribute == SQL_ROWSET_SIZE) return SQL_SUCCESS;
      Diagnostics().AddOdbcError(TOdbcError("01S02"));
      return SQL_SUCCESS_WITH_INFO;
    default:
      break;
  }
  if (SQLULEN* attribute = FRows.Bindings().Attributes().Find(aAttribute)) {
    *attribute = value;
    return SQL_SUCCESS;
  }
  return ForwardLasting([&](SQLHSTMT statement) {
    return SqliteOdbc().SQLSetStmtAttr(statement, aAttribute, aValue, aLength);
  });
}

void TStmtImpl::SetMaxRows(SQLULEN aMaxRows) {
  // The server counts in 32 bits; a larger limit, cut to those, could come out as a small one.
  FMaxRows = aMaxRows > std::numeric_limits<std::int32_t>::max() ? 0 : aMaxRows;
  const TSqliteHandle& statement = FResult.LastingStatement();
  statement.Check(SqliteOdbc().SQLSetStmtAttr(statement.Get(), SQL_ATTR_MAX_ROWS,
                                              reinterpret_cast<SQLPOINTER>(FMaxRows), 0));
}

SQLRETURN TStmtImpl::SQLGetStmtAttrW(SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aSize,
                                     SQLINTEGER* aLength) {
  const auto answer = [&](SQLULEN value) -> SQLRETURN {
    StoreAs<SQLULEN>(aValue, value);
    Store(aLength, sizeof value);
    return SQL_SUCCESS;
  };
  if (aAttribute == SQL_ATTR_CONCURRENCY) return answer(SQL_CONCUR_READ_ONLY);
  if (aAttribute == SQL_ATTR_MAX_ROWS) return answer(FMaxRows);
  if (aAttribute == SQL_ATTR_METADATA_ID) return answer(FMetadataId ? SQL_TRUE : SQL_FALSE);
  if (const auto kind = DescriptorOf(aAttribute)) {
    StoreAs<SQLHDESC>(aValue, static_cast<TAbstractOdbc*>(&Descriptor(*kind)));
    Store(aLength, sizeof(SQLHDESC));
    return SQL_SUCCESS;
  }
  if (aAttribute == SQL_ATTR_ROW_NUMBER) return answer(FRows.GetRecordNumber());
  if (const SQLULEN* attribute = FRows.Bindings().Attributes().Find(aAttribute)) return answer(*attribute);

  return ForwardLasting([&](SQLHSTMT statement) {
    return SqliteOdbc().SQLGetStmtAttr(statement, aAttribute, TNumberBuffer(aValue).Get(), aSize, aLength);
  });
}

SQLRETURN TStmtImpl::SQLGetCursorNameW(const TTextBuffer& aName, SQLSMALLINT* aLength) {
  const auto call = [&](SQLCHAR* name, SQLSMALLINT size) {
    return ForwardLasting(
        [&](SQLHSTMT statement) { return SqliteOdbc().SQLGetCursorName(statement, name, size, nullptr); });
  };
  return ForwardText(call, aName, aLength, Diagnostics());
}

SQLRETURN TStmtImpl::SQLSetCursorNameW(const std::string& aName) {
  return ForwardLasting(
      [&](SQLHSTMT statement) { return SqliteOdbc().SQLSetCursorName(statement, Narrow(aName), SQL_NTS); });
}

// What is set while a catalogue result is open must not go with that result's statement.
SQLRETURN TStmtImpl::ForwardLasting(const std::function<SQLRETURN(SQLHSTMT)>& aCall) {
  const TSqliteHandle& statement = FResult.LastingStatement();
  const SQLRETURN result = aCall(statement.Get());
  if (result != SQL_SUCCESS && &statement != &GetSQLiteHandle()) {
    if (auto error = statement.TakeDiagnostic()) Diagnostics().AddOdbcError(std::move(*error));
  }
  return result;
}

}  // namespace dravik::driver
