// The entry points for what a read-only source without keys, procedures and parameters does not have.
//
// What it cannot do at all (parameters, keys, special columns, procedures, bulk changes, browsing) is not
// exported: the driver manager answers SQLGetFunctions from what a driver exports, and tells an application
// that calls such a function that the driver lacks it.

#include "driver/odbc/api/guard.h"

using namespace dravik::driver;

extern "C" {

// Applications call these as a matter of course, so they succeed and do nothing: the answer is that there is
// nothing to do, or no such thing.

SQLRETURN SQL_API SQLDataSourcesW(SQLHENV aHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                  SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*) {
  return DoNothing(aHandle);
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE aHandle, SQLSMALLINT) {
  return DoNothing(aHandle);
}

SQLRETURN SQL_API SQLTransact(SQLHENV aEnvironment, SQLHDBC aConnection, SQLUSMALLINT) {
  return DoNothing(aConnection ? aConnection : aEnvironment);
}

SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT aHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                  SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                  SQLSMALLINT) {
  return DoNothing(aHandle);
}

SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT aHandle, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                       SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT) {
  return DoNothing(aHandle);
}

}  // extern "C"
