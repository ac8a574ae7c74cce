// The entry points for what a read-only source without keys, procedures and parameters does not have.

#include "driver/odbc/api/guard.h"

using namespace dravik::driver;

extern "C" {

// Refused.

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT aHandle, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT,
                                   SQLULEN, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) {
  return Refuse(aHandle);
}

SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT aHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                  SQLSMALLINT) {
  return Refuse(aHandle);
}

SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT aHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                     SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLUSMALLINT, SQLUSMALLINT) {
  return Refuse(aHandle);
}

SQLRETURN SQL_API SQLProceduresW(SQLHSTMT aHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                 SQLSMALLINT) {
  return Refuse(aHandle);
}

SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT aHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                       SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT) {
  return Refuse(aHandle);
}

// Applications call these as a matter of course, so they succeed and do nothing.

SQLRETURN SQL_API SQLBrowseConnectW(SQLHDBC, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDataSourcesW(SQLHENV, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*,
                                  SQLSMALLINT, SQLSMALLINT*) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLTransact(SQLHENV, SQLHDBC, SQLUSMALLINT) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                  SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                  SQLSMALLINT) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                       SQLSMALLINT, SQLWCHAR*, SQLSMALLINT) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLParamData(SQLHSTMT, SQLPOINTER*) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLPutData(SQLHSTMT, SQLPOINTER, SQLLEN) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetParam(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                              SQLPOINTER, SQLLEN*) {
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLBulkOperations(SQLHSTMT, SQLSMALLINT) {
  return SQL_SUCCESS;
}

}  // extern "C"
