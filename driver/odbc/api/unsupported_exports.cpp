// The entry points for what a read-only source without keys, procedures and parameters does not have.
//
// What it cannot do at all (parameters, keys, special columns, procedures, bulk changes, browsing, changing
// or copying descriptors) is not exported: the driver manager answers SQLGetFunctions from what a driver
// exports, and tells an application that calls such a function that the driver lacks it. The list of data
// sources is the manager's own.

#include "driver/odbc/api/guard.h"

using namespace dravik::driver;

extern "C" {

// Without transactions every statement commits on its own, so ending one has nothing to do.

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE aHandle, SQLSMALLINT) {
  return DoNothing(aHandle);
}

SQLRETURN SQL_API SQLTransact(SQLHENV aEnvironment, SQLHDBC aConnection, SQLUSMALLINT) {
  return DoNothing(aConnection ? aConnection : aEnvironment);
}

}  // extern "C"
