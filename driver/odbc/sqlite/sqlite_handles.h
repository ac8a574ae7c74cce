#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "driver/odbc/base/odbc_error.h"
#include "driver/odbc/sqlite/sqlite_odbc.h"

// Owners of the SQLite ODBC driver's handles. Each must end before the one that it was made on.
namespace dravik::driver {

// A text as an input argument of a narrow function.
inline SQLCHAR* Narrow(const std::string& aText) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(aText.c_str()));
}

// Raises EODBCException for SQL_ERROR, without a detail.
void Check(SQLRETURN aResult);

class TSqliteHandle {
 public:
  TSqliteHandle(SQLSMALLINT aType, SQLHANDLE aParent);
  TSqliteHandle(const TSqliteHandle&) = delete;
  TSqliteHandle& operator=(const TSqliteHandle&) = delete;
  ~TSqliteHandle();

  SQLSMALLINT Type() const { return FType; }
  SQLHANDLE Get() const { return FHandle; }

  // Raises EODBCException for SQL_ERROR, with the handle's diagnostic.
  void Check(SQLRETURN aResult) const;

  // That driver keeps one record for a handle, and forgets it when it is read.
  std::optional<TOdbcError> TakeDiagnostic() const;

 private:
  const SQLSMALLINT FType;
  SQLHANDLE FHandle = SQL_NULL_HANDLE;
};

class TSqliteEnvironment {
 public:
  const TSqliteHandle& Handle() const { return FHandle; }

 private:
  friend class TSqliteConnection;

  std::mutex FLock;  // that driver does not guard an environment's list of connections
  TSqliteHandle FHandle{SQL_HANDLE_ENV, SQL_NULL_HANDLE};
};

class TSqliteConnection {
 public:
  explicit TSqliteConnection(TSqliteEnvironment& aEnvironment);
  TSqliteConnection(TSqliteEnvironment& aEnvironment, const std::string& aConnectionString);
  ~TSqliteConnection();

  void Connect(const std::string& aConnectionString);
  void Disconnect();

  const TSqliteHandle& Handle() const { return *FHandle; }

 private:
  TSqliteEnvironment& FEnvironment;
  std::optional<TSqliteHandle> FHandle;  // made and ended under the environment's lock
};

// With "StepAPI" rows are read as they are fetched; without it the whole result is loaded first.
constexpr const char* kInMemoryDatabase = "Database=:memory:;StepAPI=1";

// A connection with one statement on it.
class TSqliteCursor {
 public:
  TSqliteCursor(TSqliteEnvironment& aEnvironment, const std::string& aConnectionString);

  const TSqliteHandle& Statement() const { return FStatement; }

  SQLRETURN Select(const std::string& aSql);
  void AttachDatabase(const std::string& aFileName, const std::string& aName);
  // Closes the statement's result first. A failure is ignored.
  void DetachDatabase(const std::string& aName) noexcept;

 private:
  void Execute(const std::string& aSql);

  TSqliteConnection FConnection;
  TSqliteHandle FStatement;
};

}  // namespace dravik::driver
