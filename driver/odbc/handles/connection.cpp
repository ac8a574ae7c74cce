#include "driver/odbc/handles/connection.h"

#include "driver/odbc/dsn/dsn_settings.h"
#include "driver/odbc/handles/driver_functions.h"
#include "driver/odbc/handles/driver_info.h"
#include "driver/odbc/sqlite/wide_calls.h"
#include "protocol/connection_text.h"
#include "server/foundation/logger.h"
#include "server/foundation/sys_log.h"

namespace dravik::driver {
namespace {

// The last of the connection's own numbered attributes, up to those for asynchronous calls, which not every
// version's headers have.
constexpr SQLINTEGER kLastConnectAttribute = 121;

// The connection attributes that the standard defines: the statement options that an older application may
// set on a connection, and the connection's own. The SQLite ODBC driver says "option value changed" to any
// other, as if it had been set.
bool IsConnectAttribute(SQLINTEGER aAttribute) {
  if (aAttribute >= 0 && aAttribute <= SQL_ROW_NUMBER) return true;
  if (aAttribute >= SQL_ATTR_ACCESS_MODE && aAttribute <= kLastConnectAttribute) return true;
  return aAttribute == SQL_ATTR_ENLIST_IN_DTC || aAttribute == SQL_ATTR_ENLIST_IN_XA ||
         aAttribute == SQL_ATTR_CONNECTION_DEAD || aAttribute == SQL_ATTR_AUTO_IPD ||
         aAttribute == SQL_ATTR_METADATA_ID;
}

}  // namespace

TConnectionImpl::TConnectionImpl(std::shared_ptr<TEnvironment> aEnvironment)
    : FEnvironment(std::move(aEnvironment)), FSQLite(FEnvironment->SQLite()) {}

TConnectionImpl::~TConnectionImpl() {
  CloseQuietly();
}

void TConnectionImpl::Connect(const std::string& aConnectionString) {
  if (FSession.FServer) throw ERefused("08002");
  auto server = GetServer(GetNamedValue(aConnectionString, "Type"));
  GlobalSysLog().Init(GetNamedValue(aConnectionString, "SysLog"));

  // The server takes the first item of a name, so the application's own win over the data source's.
  const TDSNSettings dsn = TDSNSettings::Load(GetNamedValue(aConnectionString, "DSN"));
  FServerInfo.FName = dsn.FHost;
  FServerInfo.FAnswer =
      server->Connect(dsn.FHost, fmt::format("{};alias={};company={};autoexpand={}", aConnectionString,
                                             dsn.GetAliasName(), dsn.GetCompanyName(), dsn.FAutoExpand));
  FSession = {std::move(server), FServerInfo.FAnswer.FSessionId};
  Logger().SetLevel(dsn.GetLogLevel());
  try {
    FSQLite.Connect(kInMemoryDatabase);
  } catch (...) {
    CloseQuietly();
    throw;
  }
}

SQLRETURN TConnectionImpl::Disconnect() {
  try {
    Close();
    return SQL_SUCCESS;
  } catch (const std::exception& error) {
    // After SQL_ERROR the driver manager would keep the handles of the statements that we have freed.
    Diagnostics().AddOdbcError(error, "01002");
    return SQL_SUCCESS_WITH_INFO;
  }
}

void TConnectionImpl::Close() {
  FreeStatements();
  FSQLite.Disconnect();
  Logger().Flush();
  if (const TServerSession session = std::exchange(FSession, {}); session.FServer) {
    session.FServer->Disconnect(session.FId);
  }
}

void TConnectionImpl::CloseQuietly() noexcept {
  try {
    if (FSession.FServer) Close();
  } catch (const std::exception& error) {
    Logger().Log(llError, DescribeError(error));
  }
}

const TServerSession& TConnectionImpl::GetSession() const {
  if (!FSession.FServer) throw ERefused("08003");
  return FSession;
}

void TConnectionImpl::AddStatement(const std::shared_ptr<TAbstractOdbc>& aStatement) {
  const std::lock_guard lock(FLock);
  std::erase_if(FStatements, [](const auto& statement) { return statement.expired(); });
  FStatements.push_back(aStatement);
}

void TConnectionImpl::FreeStatements() {
  std::unique_lock lock(FLock);
  const auto statements = std::exchange(FStatements, {});
  lock.unlock();
  for (const auto& entry : statements) {
    if (const auto statement = entry.lock()) statement->Free();
  }
}

SQLRETURN TConnectionImpl::SQLSetConnectAttrW(SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aLength) {
  switch (aAttribute) {
    case SQL_ATTR_QUERY_TIMEOUT:
    case SQL_ATTR_QUIET_MODE:
    case SQL_ATTR_CONNECTION_TIMEOUT:
      throw ERefused(kNotImplemented);
    case SQL_ATTR_MAX_ROWS:
    case SQL_ATTR_AUTOCOMMIT:
      return SQL_SUCCESS;
    case SQL_ATTR_METADATA_ID:
      FMetadataId = reinterpret_cast<SQLULEN>(aValue) == SQL_TRUE;
      return SQL_SUCCESS;
    default:
      if (!IsConnectAttribute(aAttribute)) throw ERefused("HY092");
      break;
  }
  const SQLHDBC handle = GetSQLiteHandle().Get();
  if (!IsTextConnectAttribute(aAttribute))
    return SqliteOdbc().SQLSetConnectAttr(handle, aAttribute, aValue, aLength);
  const std::string text = FromOdbcText(static_cast<SQLWCHAR*>(aValue),
                                        aLength < 0 ? aLength : aLength / SQLINTEGER{sizeof(SQLWCHAR)});
  return SqliteOdbc().SQLSetConnectAttr(handle, aAttribute, Narrow(text), SQL_NTS);
}

SQLRETURN TConnectionImpl::SQLGetConnectAttrW(SQLINTEGER aAttribute, const TTextBuffer& aValue,
                                              SQLINTEGER* aLength) {
  if (!IsConnectAttribute(aAttribute)) throw ERefused("HY092");
  if (aAttribute == SQL_ATTR_CURRENT_CATALOG) throw ERefused(kNotImplemented);
  if (aAttribute == SQL_ATTR_AUTOCOMMIT || aAttribute == SQL_ATTR_TXN_ISOLATION) {
    StoreAs<SQLUINTEGER>(aValue.FData, aAttribute == SQL_ATTR_AUTOCOMMIT ? SQL_AUTOCOMMIT_ON : 0);
    return SQL_SUCCESS;
  }
  if (aAttribute == SQL_ATTR_METADATA_ID) {
    StoreAs<SQLUINTEGER>(aValue.FData, FMetadataId ? SQL_TRUE : SQL_FALSE);
    return SQL_SUCCESS;
  }
  const SQLHDBC handle = GetSQLiteHandle().Get();
  if (!IsTextConnectAttribute(aAttribute)) {
    return SqliteOdbc().SQLGetConnectAttr(handle, aAttribute, TNumberBuffer(aValue.FData).Get(),
                                          static_cast<SQLINTEGER>(aValue.FCapacity), aLength);
  }
  const auto call = [&](SQLCHAR* text, SQLSMALLINT size) {
    return SqliteOdbc().SQLGetConnectAttr(handle, aAttribute, text, size, nullptr);
  };
  return ForwardText(call, aValue, aLength, Diagnostics());
}

SQLRETURN TConnectionImpl::SQLGetFunctions(SQLUSMALLINT aFunction, SQLUSMALLINT* aSupported) {
  if (!aSupported) throw ERefused("HY009");
  AnswerFunctions(aFunction, aSupported);
  return SQL_SUCCESS;
}

SQLRETURN TConnectionImpl::SQLGetInfoW(SQLUSMALLINT aInfoType, const TTextBuffer& aValue,
                                       SQLSMALLINT* aLength) {
  if (const auto result = AnswerDriverInfo(aInfoType, FServerInfo, aValue, aLength, Diagnostics()))
    return *result;
  const SQLHDBC handle = GetSQLiteHandle().Get();
  if (IsConversionInfo(aInfoType)) {
    // That driver knows no wide types, so it is asked about the narrow one.
    SQLUINTEGER conversions = 0;
    if (!SQL_SUCCEEDED(SqliteOdbc().SQLGetInfo(handle, NarrowConversionInfo(aInfoType), &conversions,
                                               sizeof conversions, nullptr)))
      conversions = 0;
    StoreAs<SQLUINTEGER>(aValue.FData, WidenConversions(aInfoType, conversions));
    Store(aLength, sizeof conversions);
    return SQL_SUCCESS;
  }
  if (!IsTextInfo(aInfoType)) {
    return SqliteOdbc().SQLGetInfo(handle, aInfoType, TNumberBuffer(aValue.FData).Get(),
                                   static_cast<SQLSMALLINT>(aValue.FCapacity), aLength);
  }
  const auto call = [&](SQLCHAR* text, SQLSMALLINT size) {
    return SqliteOdbc().SQLGetInfo(handle, aInfoType, text, size, nullptr);
  };
  return ForwardText(call, aValue, aLength, Diagnostics());
}

}  // namespace dravik::driver
