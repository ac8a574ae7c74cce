// The entry points of connections.

#include "driver/odbc/api/guard.h"
#include "driver/odbc/handles/connection.h"
#include "driver/odbc/sqlite/wide_calls.h"

using namespace dravik::driver;

namespace {

template <typename TWork>
SQLRETURN OnConnection(SQLHDBC aHandle, TWork&& aWork) {
  return Guarded<TConnectionImpl>(aHandle, kPlainPolicy, aWork);
}

SQLRETURN NativeSql(SQLHDBC aHandle, const SQLWCHAR* aText, SQLINTEGER aTextLength,
                    const TTextBuffer& aOutput, SQLINTEGER* aLength) {
  return OnConnection(aHandle, [&](auto& dbc) {
    return AnswerText(FromOdbcText(aText, aTextLength > 0 ? aTextLength : SQL_NTS), aOutput, aLength,
                      dbc.Diagnostics());
  });
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLConnectW(SQLHDBC aHandle, SQLWCHAR* aName, SQLSMALLINT aNameLength, SQLWCHAR* /*aUser*/,
                              SQLSMALLINT, SQLWCHAR* /*aPassword*/, SQLSMALLINT) {
  return Guarded<TConnectionImpl>(aHandle, kConnectPolicy,
                                  [&](auto& dbc) { dbc.Connect("DSN=" + FromOdbcText(aName, aNameLength)); });
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC aHandle, SQLHWND, SQLWCHAR* aText, SQLSMALLINT aTextLength,
                                    SQLWCHAR* aOutput, SQLSMALLINT aSize, SQLSMALLINT* aLength,
                                    SQLUSMALLINT /*aCompletion*/) {
  return Guarded<TConnectionImpl>(aHandle, kConnectPolicy, [&](auto& dbc) {
    const std::string text = FromOdbcText(aText, aTextLength);
    dbc.Connect(text);
    return AnswerText(text, TTextBuffer::InCharacters(aOutput, aSize), aLength, dbc.Diagnostics());
  });
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC aHandle) {
  return OnConnection(aHandle, [](auto& dbc) { return dbc.Disconnect(); });
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC aHandle, SQLINTEGER aAttribute, SQLPOINTER aValue,
                                     SQLINTEGER aLength) {
  return OnConnection(aHandle,
                      [&](auto& dbc) { return dbc.SQLSetConnectAttrW(aAttribute, aValue, aLength); });
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC aHandle, SQLINTEGER aAttribute, SQLPOINTER aValue,
                                     SQLINTEGER aSize, SQLINTEGER* aLength) {
  return Guarded<TConnectionImpl>(aHandle, kClearingPolicy, [&](auto& dbc) {
    return dbc.SQLGetConnectAttrW(aAttribute, TTextBuffer::InBytes(aValue, aSize), aLength);
  });
}

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC aHandle, SQLUSMALLINT aFunction, SQLUSMALLINT* aSupported) {
  return OnConnection(aHandle, [&](auto& dbc) { return dbc.SQLGetFunctions(aFunction, aSupported); });
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC aHandle, SQLUSMALLINT aInfoType, SQLPOINTER aValue, SQLSMALLINT aSize,
                              SQLSMALLINT* aLength) {
  return OnConnection(aHandle, [&](auto& dbc) {
    return dbc.SQLGetInfoW(aInfoType, TTextBuffer::InBytes(aValue, aSize), aLength);
  });
}

// The spelling that a driver manager looks for.
SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC aHandle, SQLWCHAR* aText, SQLINTEGER aTextLength, SQLWCHAR* aOutput,
                                SQLINTEGER aSize, SQLINTEGER* aLength) {
  return NativeSql(aHandle, aText, aTextLength, TTextBuffer::InCharacters(aOutput, aSize), aLength);
}

SQLRETURN SQL_API SQLNativeSQLW(SQLHDBC aHandle, SQLWCHAR* aText, SQLINTEGER aTextLength, SQLWCHAR* aOutput,
                                SQLINTEGER aSize, SQLINTEGER* aLength) {
  return NativeSql(aHandle, aText, aTextLength, TTextBuffer::InCharacters(aOutput, aSize), aLength);
}

}  // extern "C"
