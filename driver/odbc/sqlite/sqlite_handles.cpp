#include "driver/odbc/sqlite/sqlite_handles.h"

#include <array>

#include "platform/ascii.h"
#include "server/foundation/logger.h"

namespace dravik::driver {

void Check(SQLRETURN aResult) {
  if (aResult == SQL_ERROR) throw EODBCException("Internal error. Please contact developer");
}

TSqliteHandle::TSqliteHandle(SQLSMALLINT aType, SQLHANDLE aParent) : FType(aType) {
  driver::Check(SqliteOdbc().SQLAllocHandle(aType, aParent, &FHandle));
}

TSqliteHandle::~TSqliteHandle() {
  SqliteOdbc().SQLFreeHandle(FType, FHandle);
}

void TSqliteHandle::Check(SQLRETURN aResult) const {
  if (aResult != SQL_ERROR) return;
  if (const auto error = TakeDiagnostic()) {
    throw EODBCException("Internal error: {}\r\nPlease contact developer", error->FMessage);
  }
  driver::Check(aResult);
}

std::optional<TOdbcError> TSqliteHandle::TakeDiagnostic() const {
  std::array<char, SQL_SQLSTATE_SIZE + 1> state{};
  std::array<char, 1024> message{};
  SQLINTEGER nativeError = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SqliteOdbc().SQLGetDiagRec(FType, FHandle, 1, reinterpret_cast<SQLCHAR*>(state.data()),
                                                &nativeError, reinterpret_cast<SQLCHAR*>(message.data()),
                                                message.size(), &length))) {
    return std::nullopt;
  }
  return TOdbcError(state.data(), message.data(), nativeError);
}

TSqliteConnection::TSqliteConnection(TSqliteEnvironment& aEnvironment) : FEnvironment(aEnvironment) {
  const std::lock_guard lock(FEnvironment.FLock);
  FHandle.emplace(SQL_HANDLE_DBC, FEnvironment.Handle().Get());
}

TSqliteConnection::TSqliteConnection(TSqliteEnvironment& aEnvironment, const std::string& aConnectionString)
    : TSqliteConnection(aEnvironment) {
  Connect(aConnectionString);
}

TSqliteConnection::~TSqliteConnection() {
  Disconnect();
  const std::lock_guard lock(FEnvironment.FLock);
  FHandle.reset();
}

void TSqliteConnection::Connect(const std::string& aConnectionString) {
  Check(SqliteOdbc().SQLDriverConnect(FHandle->Get(), nullptr, Narrow(aConnectionString), SQL_NTS, nullptr, 0,
                                      nullptr, SQL_DRIVER_NOPROMPT));
}

void TSqliteConnection::Disconnect() {
  SqliteOdbc().SQLDisconnect(FHandle->Get());
}

TSqliteCursor::TSqliteCursor(TSqliteEnvironment& aEnvironment, const std::string& aConnectionString)
    : FConnection(aEnvironment, aConnectionString), FStatement(SQL_HANDLE_STMT, FConnection.Handle().Get()) {}

SQLRETURN TSqliteCursor::Select(const std::string& aSql) {
  Logger().Log(llDebug, "Execute internal query: {}", aSql);
  return SqliteOdbc().SQLExecDirect(FStatement.Get(), Narrow(aSql), SQL_NTS);
}

void TSqliteCursor::AttachDatabase(const std::string& aFileName, const std::string& aName) {
  Execute(fmt::format("attach database {} as {};", QuotedStr(aFileName), QuotedStr(aName)));
}

void TSqliteCursor::DetachDatabase(const std::string& aName) noexcept {
  SqliteOdbc().SQLFreeStmt(FStatement.Get(), SQL_CLOSE);
  try {
    if (!aName.empty()) Execute(fmt::format("detach database {};", QuotedStr(aName)));
  } catch (const std::exception&) {
    // It goes with the connection.
  }
}

void TSqliteCursor::Execute(const std::string& aSql) {
  // On the very statement that reads: closing its cursor does not always end the read, a new text does.
  FStatement.Check(Select(aSql));
  Check(SqliteOdbc().SQLFreeStmt(FStatement.Get(), SQL_CLOSE));
}

}  // namespace dravik::driver
