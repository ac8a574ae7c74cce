// The entry points that make and free handles, and those of environments, descriptors and diagnostics.

#include "driver/odbc/api/guard.h"
#include "driver/odbc/base/client_logger.h"
#include "driver/odbc/handles/connection.h"
#include "driver/odbc/handles/environment.h"
#include "driver/odbc/handles/statement.h"

using namespace dravik;
using namespace dravik::driver;

namespace {

TAbstractOdbc* GetNewEnv() {
  StartClientLogger();
  try {
    return TAbstractOdbc::Allocate<TEnvironment>();
  } catch (const std::exception& error) {
    Logger().Log(llError, DescribeError(error));  // there is no handle to tell it to
    throw;
  }
}

TAbstractOdbc* GetNewConnection(TEnvironment& aEnvironment) {
  return TAbstractOdbc::Allocate<TConnectionImpl>(aEnvironment.Reference<TEnvironment>());
}

TAbstractOdbc* GetNewStmt(TConnectionImpl& aConnection) {
  TAbstractOdbc* statement = TAbstractOdbc::Allocate<TStmtImpl>(aConnection.Reference<TConnectionImpl>());
  aConnection.AddStatement(statement->shared_from_this());
  return statement;
}

SQLRETURN AllocHandle(SQLSMALLINT aType, SQLHANDLE aInput, SQLHANDLE* aOutput) {
  if (!aOutput) return SQL_ERROR;
  *aOutput = SQL_NULL_HANDLE;
  switch (aType) {
    case SQL_HANDLE_ENV:
      return Unrecorded([&] {
        *aOutput = GetNewEnv();
        return SQL_SUCCESS;
      });
    case SQL_HANDLE_DBC:
      return Guarded<TEnvironment>(aInput, kPlainPolicy,
                                   [&](auto& env) { *aOutput = GetNewConnection(env); });
    case SQL_HANDLE_STMT:
      return Guarded<TConnectionImpl>(aInput, kPlainPolicy, [&](auto& dbc) { *aOutput = GetNewStmt(dbc); });
    default:
      return Refuse(aInput);
  }
}

// A descriptor is part of its statement, and holds no reference of its own. It has only its own records:
// those of the SQLite ODBC driver belong to the statement.
template <typename TWork>
SQLRETURN Diagnose(SQLSMALLINT aType, SQLHANDLE aHandle, TWork&& aWork) {
  if (!aHandle) return SQL_INVALID_HANDLE;
  if (aType == SQL_HANDLE_DESC) {
    auto& descriptor = *static_cast<TAbstractOdbc*>(aHandle);
    if (descriptor.Diagnostics().GetErrorCount() == 0) return SQL_NO_DATA;
    return Unrecorded([&] { return aWork(descriptor); });
  }
  return Unrecorded([&] { return aWork(*static_cast<TAbstractOdbc*>(aHandle)->shared_from_this()); });
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT aType, SQLHANDLE aInput, SQLHANDLE* aOutput) {
  return AllocHandle(aType, aInput, aOutput);
}

SQLRETURN SQL_API SQLAllocEnv(SQLHENV* aOutput) {
  return AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, aOutput);
}

SQLRETURN SQL_API SQLAllocConnect(SQLHENV aEnvironment, SQLHDBC* aOutput) {
  return AllocHandle(SQL_HANDLE_DBC, aEnvironment, aOutput);
}

SQLRETURN SQL_API SQLAllocStmt(SQLHDBC aConnection, SQLHSTMT* aOutput) {
  return AllocHandle(SQL_HANDLE_STMT, aConnection, aOutput);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT aType, SQLHANDLE aHandle) {
  if (aType == SQL_HANDLE_DESC) return SQL_SUCCESS;
  return FreeHandle(aHandle);
}

SQLRETURN SQL_API SQLFreeEnv(SQLHENV aHandle) {
  return FreeHandle(aHandle);
}

SQLRETURN SQL_API SQLFreeConnect(SQLHDBC aHandle) {
  return FreeHandle(aHandle);
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV aHandle, SQLINTEGER aAttribute, SQLPOINTER aValue,
                                SQLINTEGER aLength) {
  return Guarded<TEnvironment>(aHandle, kPlainPolicy,
                               [&](auto& env) { return env.SQLSetEnvAttr(aAttribute, aValue, aLength); });
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV aHandle, SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aSize,
                                SQLINTEGER* aLength) {
  return Guarded<TEnvironment>(aHandle, kPlainPolicy, [&](auto& env) {
    return env.SQLGetEnvAttr(aAttribute, aValue, aSize, aLength);
  });
}

SQLRETURN SQL_API SQLGetDescFieldW(SQLHDESC aHandle, SQLSMALLINT aRecord, SQLSMALLINT aField,
                                   SQLPOINTER aValue, SQLINTEGER aSize, SQLINTEGER* aLength) {
  return Guarded<TDescImpl>(aHandle, kDescriptorPolicy, [&](auto& desc) {
    return desc.SQLGetDescFieldW(aRecord, aField, aValue, aSize, aLength);
  });
}

SQLRETURN SQL_API SQLGetDescRecW(SQLHDESC aHandle, SQLSMALLINT aRecord, SQLWCHAR* aName, SQLSMALLINT aSize,
                                 SQLSMALLINT* aNameLength, SQLSMALLINT* aType, SQLSMALLINT* aSubType,
                                 SQLLEN* aLength, SQLSMALLINT* aPrecision, SQLSMALLINT* aScale,
                                 SQLSMALLINT* aNullable) {
  return Guarded<TDescImpl>(aHandle, kDescriptorPolicy, [&](auto& desc) {
    return desc.SQLGetDescRecW(aRecord, {TTextBuffer::InCharacters(aName, aSize), aNameLength, aType,
                                         aSubType, aLength, aPrecision, aScale, aNullable});
  });
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT aType, SQLHANDLE aHandle, SQLSMALLINT aRecord, SQLWCHAR* aState,
                                 SQLINTEGER* aNativeError, SQLWCHAR* aMessage, SQLSMALLINT aSize,
                                 SQLSMALLINT* aLength) {
  return Diagnose(aType, aHandle, [&](TAbstractOdbc& handle) {
    return handle.SQLGetDiagRecW(aRecord,
                                 {aState, aNativeError, TTextBuffer::InCharacters(aMessage, aSize), aLength});
  });
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT aType, SQLHANDLE aHandle, SQLSMALLINT aRecord,
                                   SQLSMALLINT aField, SQLPOINTER aValue, SQLSMALLINT aSize,
                                   SQLSMALLINT* aLength) {
  return Diagnose(aType, aHandle, [&](TAbstractOdbc& handle) {
    return handle.SQLGetDiagFieldW(aRecord, aField, TTextBuffer::InBytes(aValue, aSize), aLength);
  });
}

SQLRETURN SQL_API SQLErrorW(SQLHENV aEnvironment, SQLHDBC aConnection, SQLHSTMT aStatement, SQLWCHAR* aState,
                            SQLINTEGER* aNativeError, SQLWCHAR* aMessage, SQLSMALLINT aSize,
                            SQLSMALLINT* aLength) {
  SQLHANDLE first = aEnvironment ? aEnvironment : aConnection ? aConnection : aStatement;
  const SQLSMALLINT type = aEnvironment ? SQL_HANDLE_ENV : aConnection ? SQL_HANDLE_DBC : SQL_HANDLE_STMT;
  return Diagnose(type, first, [&](TAbstractOdbc& handle) {
    return handle.SQLErrorW({aState, aNativeError, TTextBuffer::InCharacters(aMessage, aSize), aLength});
  });
}

}  // extern "C"
