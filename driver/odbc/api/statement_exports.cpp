// The entry points of statements.

#include "driver/odbc/api/guard.h"
#include "driver/odbc/handles/statement.h"

using namespace dravik::driver;

namespace {

// A null pointer gives nothing.
std::optional<std::string> OptionalText(const SQLWCHAR* aText, SQLSMALLINT aLength) {
  if (!aText) return std::nullopt;
  return FromOdbcText(aText, aLength);
}

template <typename TWork>
SQLRETURN OnStatement(SQLHSTMT aHandle, TWork&& aWork) {
  return Guarded<TStmtImpl>(aHandle, kPlainPolicy, aWork);
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT aHandle, SQLWCHAR* aText, SQLINTEGER aLength) {
  return Guarded<TStmtImpl>(aHandle, kExecutePolicy, [&](auto& stmt) {
    stmt.SetStatement(FromOdbcText(aText, aLength));
    return stmt.Execute();
  });
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT aHandle, SQLWCHAR* aText, SQLINTEGER aLength) {
  return Guarded<TStmtImpl>(aHandle, kClearingPolicy, [&](auto& stmt) {
    stmt.SetStatement(FromOdbcText(aText, aLength));
    return stmt.Prepare();
  });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT aHandle) {
  return Guarded<TStmtImpl>(aHandle, kExecutePolicy, [](auto& stmt) { return stmt.Execute(); });
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT aHandle) {
  return Guarded<TStmtImpl>(aHandle, kCancelPolicy, [](auto& stmt) { stmt.Cancel(); });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT aHandle) {
  return OnStatement(aHandle, [](auto& stmt) { return stmt.Close(); });
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT aHandle, SQLUSMALLINT aOption) {
  return Guarded<TStmtImpl>(aHandle, kFreeStmtPolicy, [&](auto& stmt) -> SQLRETURN {
    if (aOption == SQL_CLOSE) return stmt.Close();
    if (aOption == SQL_DROP) stmt.Free();
    if (aOption == SQL_UNBIND) stmt.Rows().Bindings().Unbind();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT aHandle) {
  return OnStatement(aHandle, [](auto& stmt) { return SqliteOdbc().SQLMoreResults(stmt.SQLiteStatement()); });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT aHandle, SQLLEN* aCount) {
  return OnStatement(aHandle, [&](auto& stmt) { Store(aCount, stmt.GetRecordCount()); });
}

// Columns.

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT aHandle, SQLSMALLINT* aCount) {
  return OnStatement(aHandle, [&](auto& stmt) { Store(aCount, stmt.ColumnCount()); });
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT aHandle, SQLUSMALLINT aColumn, SQLWCHAR* aName, SQLSMALLINT aSize,
                                  SQLSMALLINT* aNameLength, SQLSMALLINT* aDataType, SQLULEN* aColumnSize,
                                  SQLSMALLINT* aDecimalDigits, SQLSMALLINT* aNullable) {
  return OnStatement(aHandle, [&](auto& stmt) {
    return stmt.SQLDescribeColW(aColumn, {TTextBuffer::InCharacters(aName, aSize), aNameLength, aDataType,
                                          aColumnSize, aDecimalDigits, aNullable});
  });
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT aHandle, SQLUSMALLINT aColumn, SQLUSMALLINT aField,
                                   SQLPOINTER aText, SQLSMALLINT aSize, SQLSMALLINT* aLength,
                                   SQLLEN* aNumber) {
  return OnStatement(aHandle, [&](auto& stmt) {
    return stmt.SQLColAttributeW(aColumn, aField, {TTextBuffer::InBytes(aText, aSize), aLength, aNumber});
  });
}

SQLRETURN SQL_API SQLColAttributesW(SQLHSTMT aHandle, SQLUSMALLINT aColumn, SQLUSMALLINT aField,
                                    SQLPOINTER aText, SQLSMALLINT aSize, SQLSMALLINT* aLength,
                                    SQLLEN* aNumber) {
  return OnStatement(aHandle, [&](auto& stmt) {
    return stmt.SQLColAttributesW(aColumn, aField, {TTextBuffer::InBytes(aText, aSize), aLength, aNumber});
  });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT aHandle, SQLUSMALLINT aColumn, SQLSMALLINT aType, SQLPOINTER aValue,
                             SQLLEN aSize, SQLLEN* aIndicator) {
  return OnStatement(aHandle, [&](auto& stmt) { stmt.BindCol(aColumn, {aType, aValue, aSize, aIndicator}); });
}

// Rows.

SQLRETURN SQL_API SQLFetch(SQLHSTMT aHandle) {
  return Guarded<TStmtImpl>(aHandle, kFetchPolicy,
                            [](auto& stmt) { return stmt.Rows().SQLFetchScroll(SQL_FETCH_NEXT, 0); });
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT aHandle, SQLSMALLINT aOrientation, SQLLEN aOffset) {
  return Guarded<TStmtImpl>(aHandle, kFetchPolicy,
                            [&](auto& stmt) { return stmt.Rows().SQLFetchScroll(aOrientation, aOffset); });
}

SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT aHandle, SQLUSMALLINT aOrientation, SQLLEN aOffset,
                                   SQLULEN* aRowsFetched, SQLUSMALLINT* aRowStatus) {
  return Guarded<TStmtImpl>(aHandle, kFetchPolicy, [&](auto& stmt) {
    return stmt.Rows().SQLExtendedFetch(static_cast<SQLSMALLINT>(aOrientation), aOffset, aRowsFetched,
                                        aRowStatus);
  });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT aHandle, SQLUSMALLINT aColumn, SQLSMALLINT aType, SQLPOINTER aValue,
                             SQLLEN aSize, SQLLEN* aIndicator) {
  return Guarded<TStmtImpl>(aHandle, kGetDataPolicy, [&](auto& stmt) {
    return stmt.SQLGetData(aColumn, {aType, aValue, aSize, aIndicator});
  });
}

SQLRETURN SQL_API SQLSetPos(SQLHSTMT aHandle, SQLSETPOSIROW aRow, SQLUSMALLINT aOperation,
                            SQLUSMALLINT /*aLock*/) {
  return OnStatement(aHandle, [&](auto& stmt) { return stmt.Rows().SQLSetPos(aRow, aOperation); });
}

// Attributes.

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT aHandle, SQLINTEGER aAttribute, SQLPOINTER aValue,
                                  SQLINTEGER aLength) {
  return Guarded<TStmtImpl>(aHandle, kClearingPolicy,
                            [&](auto& stmt) { return stmt.SQLSetStmtAttrW(aAttribute, aValue, aLength); });
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT aHandle, SQLINTEGER aAttribute, SQLPOINTER aValue,
                                  SQLINTEGER aSize, SQLINTEGER* aLength) {
  return OnStatement(aHandle,
                     [&](auto& stmt) { return stmt.SQLGetStmtAttrW(aAttribute, aValue, aSize, aLength); });
}

SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT aHandle, SQLWCHAR* aName, SQLSMALLINT aLength) {
  return OnStatement(aHandle,
                     [&](auto& stmt) { return stmt.SQLSetCursorNameW(FromOdbcText(aName, aLength)); });
}

SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT aHandle, SQLWCHAR* aName, SQLSMALLINT aSize,
                                    SQLSMALLINT* aLength) {
  return OnStatement(aHandle, [&](auto& stmt) {
    return stmt.SQLGetCursorNameW(TTextBuffer::InCharacters(aName, aSize), aLength);
  });
}

// Parameters: a statement has none.

SQLRETURN SQL_API SQLNumParams(SQLHSTMT aHandle, SQLSMALLINT* aCount) {
  return OnStatement(aHandle, [&](auto&) { Store(aCount, 0); });
}

// There is no parameter to describe.
SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT aHandle, SQLUSMALLINT, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*,
                                   SQLSMALLINT*) {
  return OnStatement(aHandle, [](auto&) -> SQLRETURN { throw ERefused("07009"); });
}

SQLRETURN SQL_API SQLParamOptions(SQLHSTMT aHandle, SQLULEN aRows, SQLULEN* aRow) {
  return OnStatement(
      aHandle, [&](auto& stmt) { return SqliteOdbc().SQLParamOptions(stmt.SQLiteStatement(), aRows, aRow); });
}

// The catalogue.

SQLRETURN SQL_API SQLTablesW(SQLHSTMT aHandle, SQLWCHAR* aCatalog, SQLSMALLINT aCatalogLength,
                             SQLWCHAR* aSchema, SQLSMALLINT aSchemaLength, SQLWCHAR* aTable,
                             SQLSMALLINT aTableLength, SQLWCHAR* aTypes, SQLSMALLINT aTypesLength) {
  return Guarded<TStmtImpl>(aHandle, kCataloguePolicy, [&](auto& stmt) {
    return stmt.Cancelable([&] {
      return stmt.GetTables({{aCatalog, aCatalogLength}, {aSchema, aSchemaLength}, {aTable, aTableLength}},
                            OptionalText(aTypes, aTypesLength));
    });
  });
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT aHandle, SQLWCHAR* aCatalog, SQLSMALLINT aCatalogLength,
                              SQLWCHAR* aSchema, SQLSMALLINT aSchemaLength, SQLWCHAR* aTable,
                              SQLSMALLINT aTableLength, SQLWCHAR* aColumn, SQLSMALLINT aColumnLength) {
  return Guarded<TStmtImpl>(aHandle, kCataloguePolicy, [&](auto& stmt) {
    return stmt.Cancelable([&] {
      return stmt.GetColumns({{aCatalog, aCatalogLength}, {aSchema, aSchemaLength}, {aTable, aTableLength}},
                             OptionalText(aColumn, aColumnLength));
    });
  });
}

SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT aHandle, SQLWCHAR* aCatalog, SQLSMALLINT aCatalogLength,
                                 SQLWCHAR* aSchema, SQLSMALLINT aSchemaLength, SQLWCHAR* aTable,
                                 SQLSMALLINT aTableLength, SQLUSMALLINT aUnique, SQLUSMALLINT /*aAccuracy*/) {
  return Guarded<TStmtImpl>(aHandle, kCataloguePolicy, [&](auto& stmt) {
    return stmt.Cancelable([&] {
      return stmt.GetStatistics(
          {{aCatalog, aCatalogLength}, {aSchema, aSchemaLength}, {aTable, aTableLength}}, aUnique);
    });
  });
}

SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT aHandle, SQLWCHAR* aPrimaryCatalog,
                                  SQLSMALLINT aPrimaryCatalogLength, SQLWCHAR* aPrimarySchema,
                                  SQLSMALLINT aPrimarySchemaLength, SQLWCHAR* aPrimaryTable,
                                  SQLSMALLINT aPrimaryTableLength, SQLWCHAR* aForeignCatalog,
                                  SQLSMALLINT aForeignCatalogLength, SQLWCHAR* aForeignSchema,
                                  SQLSMALLINT aForeignSchemaLength, SQLWCHAR* aForeignTable,
                                  SQLSMALLINT aForeignTableLength) {
  return Guarded<TStmtImpl>(aHandle, kCataloguePolicy, [&](auto& stmt) {
    return stmt.GetForeignKeys({{aPrimaryCatalog, aPrimaryCatalogLength},
                                {aPrimarySchema, aPrimarySchemaLength},
                                {aPrimaryTable, aPrimaryTableLength}},
                               {{aForeignCatalog, aForeignCatalogLength},
                                {aForeignSchema, aForeignSchemaLength},
                                {aForeignTable, aForeignTableLength}});
  });
}

SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT aHandle, SQLWCHAR* aCatalog, SQLSMALLINT aCatalogLength,
                                       SQLWCHAR* aSchema, SQLSMALLINT aSchemaLength, SQLWCHAR* aTable,
                                       SQLSMALLINT aTableLength, SQLWCHAR* aColumn,
                                       SQLSMALLINT aColumnLength) {
  return Guarded<TStmtImpl>(aHandle, kCataloguePolicy, [&](auto& stmt) {
    return stmt.GetColumnPrivileges(
        {{aCatalog, aCatalogLength}, {aSchema, aSchemaLength}, {aTable, aTableLength}},
        OptionalText(aColumn, aColumnLength));
  });
}

SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT aHandle, SQLWCHAR* aCatalog, SQLSMALLINT aCatalogLength,
                                      SQLWCHAR* aSchema, SQLSMALLINT aSchemaLength, SQLWCHAR* aTable,
                                      SQLSMALLINT aTableLength) {
  return Guarded<TStmtImpl>(aHandle, kCataloguePolicy, [&](auto& stmt) {
    return stmt.SQLTablePrivilegesW(
        {{aCatalog, aCatalogLength}, {aSchema, aSchemaLength}, {aTable, aTableLength}});
  });
}

SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT aHandle, SQLSMALLINT aDataType) {
  return OnStatement(aHandle, [&](auto& stmt) { return stmt.SQLGetTypeInfoW(aDataType); });
}

}  // extern "C"
