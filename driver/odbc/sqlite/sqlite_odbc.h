#pragma once

#include <sqlext.h>

// clang-format off
#define DRAVIK_SQLITE_ODBC_FUNCTIONS(X) \
  X(SQLAllocHandle) X(SQLBindCol) X(SQLCloseCursor) X(SQLColAttribute) X(SQLColAttributes) X(SQLColumns) \
  X(SQLDescribeCol) X(SQLDisconnect) X(SQLDriverConnect) X(SQLExecDirect) X(SQLFetch) X(SQLFetchScroll) \
  X(SQLFreeHandle) X(SQLFreeStmt) X(SQLGetConnectAttr) X(SQLGetConnectOption) X(SQLGetCursorName) \
  X(SQLGetData) X(SQLGetDiagField) X(SQLGetDiagRec) X(SQLGetEnvAttr) X(SQLGetFunctions) X(SQLGetInfo) \
  X(SQLGetStmtAttr) X(SQLGetTypeInfo) X(SQLMoreResults) X(SQLNumResultCols) X(SQLParamOptions) \
  X(SQLSetConnectAttr) X(SQLSetCursorName) X(SQLSetDescField) X(SQLSetDescRec) X(SQLSetEnvAttr) \
  X(SQLSetScrollOptions) X(SQLSetStmtAttr) X(SQLStatistics) X(SQLTablePrivileges)
// clang-format on

namespace dravik::driver {

// The entry points of the SQLite ODBC driver, which speaks UTF-8 and has no "W" functions. They bear the same
// names as ours and the driver manager's, so the library is loaded privately and reached only through here.
struct TSqliteOdbc {
#define DRAVIK_DECLARE(name) decltype(&::name) name;
  DRAVIK_SQLITE_ODBC_FUNCTIONS(DRAVIK_DECLARE)
#undef DRAVIK_DECLARE
};

// Loads the library at the first call; raises when it is not installed.
const TSqliteOdbc& SqliteOdbc();

}  // namespace dravik::driver
