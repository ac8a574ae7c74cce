#pragma once

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <sqlext.h>

#include <string>
#include <vector>

#include "tests/support/driver/odbc_files.h"
#include "tests/support/driver/scripted_server.h"

namespace dravik::test {

using TTexts = std::vector<std::string>;

// A text as the argument of a "W" function.
class TWide {
 public:
  explicit TWide(std::string_view aText);
  operator SQLWCHAR*() { return FText.data(); }

 private:
  std::vector<SQLWCHAR> FText;
};

inline SQLPOINTER Attribute(SQLULEN aValue) {
  return reinterpret_cast<SQLPOINTER>(aValue);
}

// An entry point of the built driver itself, past the driver manager and its checks.
void* DriverFunction(const char* aName);
#define DRIVER(name) reinterpret_cast<decltype(&::name)>(DriverFunction(#name))

// The built driver behind the real driver manager, with the data source "Bank" on a scripted server. When the
// test has ended, neither side may have a file left.
class TDriverTest : public testing::Test {
 protected:
  TDriverTest();
  ~TDriverTest() override;

  SQLRETURN TryToConnect(const std::string& aConnectionString);
  // Also makes FStatement, and forgets the server's calls.
  void Connect(const std::string& aConnectionString = "DSN=Bank");
  void Disconnect();
  SQLHSTMT NewStatement() const;

  // These work on FStatement unless they are given another. Execute closes the cursor first.
  SQLRETURN Execute(const std::string& aSql, SQLHSTMT aStatement = nullptr) const;
  // Runs a query for which the server has this one file.
  void Query(const std::string& aColumns, const std::string& aRows, SQLHSTMT aStatement = nullptr);
  // The next row as "a|b", with "NULL"; "end" behind the last; or the error.
  std::string NextRow(SQLHSTMT aStatement = nullptr) const;
  TTexts Rows(SQLHSTMT aStatement = nullptr) const;
  // Each as "name type size".
  TTexts Columns() const;

  // The first record as "STATE message", without the prefixes in brackets.
  static std::string Diagnostic(SQLSMALLINT aType, SQLHANDLE aHandle);
  std::string Diagnostic() const { return Diagnostic(SQL_HANDLE_STMT, FStatement); }
  // "ok", "end", or the state of the error or warning.
  std::string Outcome(SQLRETURN aResult) const;

  TScriptedServer FServer;
  TOdbcFiles FOdbc;
  SQLHENV FEnvironment = nullptr;
  SQLHDBC FConnection = nullptr;
  SQLHSTMT FStatement = nullptr;

 private:
  int FQueries = 0;
};

}  // namespace dravik::test
