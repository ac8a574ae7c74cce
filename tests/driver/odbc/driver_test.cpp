#include "tests/driver/odbc/driver_test.h"

#include <dlfcn.h>

#include <array>

#include "driver/odbc/base/odbc_buffer.h"
#include "platform/ascii.h"
#include "platform/unicode.h"
#include "server/foundation/string_utils.h"

namespace dravik::test {

using driver::FromOdbcText;

TWide::TWide(std::string_view aText) {
  const std::u16string text = UTF8ToUnicode(aText);
  FText.assign(text.c_str(), text.c_str() + text.size() + 1);
}

void* DriverFunction(const char* aName) {
  static void* const library = dlopen(BuiltDriver().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(dlerror());
  return dlsym(library, aName);
}

TDriverTest::TDriverTest() {
  FOdbc.AddDataSource("Bank", FServer.Address());
  SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &FEnvironment);
  SQLSetEnvAttr(FEnvironment, SQL_ATTR_ODBC_VERSION, Attribute(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, FEnvironment, &FConnection);
}

TDriverTest::~TDriverTest() {
  if (FStatement) Disconnect();
  SQLFreeHandle(SQL_HANDLE_DBC, FConnection);
  SQLFreeHandle(SQL_HANDLE_ENV, FEnvironment);
  EXPECT_THAT(FServer.FilesLeft(), testing::IsEmpty());
  EXPECT_THAT(FileNames(FOdbc.TempDir()), testing::IsEmpty());
}

SQLRETURN TDriverTest::TryToConnect(const std::string& aConnectionString) {
  return SQLDriverConnectW(FConnection, nullptr, TWide(aConnectionString), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT);
}

void TDriverTest::Connect(const std::string& aConnectionString) {
  if (TryToConnect(aConnectionString) != SQL_SUCCESS)
    throw std::runtime_error(Diagnostic(SQL_HANDLE_DBC, FConnection));
  FStatement = NewStatement();
  FServer.TakeCalls();
}

void TDriverTest::Disconnect() {
  EXPECT_EQ(SQLDisconnect(FConnection), SQL_SUCCESS);
  FStatement = nullptr;
}

SQLHSTMT TDriverTest::NewStatement() const {
  SQLHSTMT statement = nullptr;
  EXPECT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, FConnection, &statement), SQL_SUCCESS);
  return statement;
}

SQLRETURN TDriverTest::Execute(const std::string& aSql, SQLHSTMT aStatement) const {
  if (!aStatement) aStatement = FStatement;
  SQLFreeStmt(aStatement, SQL_CLOSE);
  return SQLExecDirectW(aStatement, TWide(aSql), SQL_NTS);
}

void TDriverTest::Query(const std::string& aColumns, const std::string& aRows, SQLHSTMT aStatement) {
  FServer.Play({.FFiles = {ResultFile(aColumns, aRows)}});
  if (Execute("query " + std::to_string(++FQueries), aStatement) != SQL_SUCCESS) {
    throw std::runtime_error(Diagnostic(SQL_HANDLE_STMT, aStatement ? aStatement : FStatement));
  }
}

std::string TDriverTest::NextRow(SQLHSTMT aStatement) const {
  if (!aStatement) aStatement = FStatement;
  const SQLRETURN fetched = SQLFetch(aStatement);
  if (fetched == SQL_NO_DATA) return "end";
  if (fetched != SQL_SUCCESS) return Diagnostic(SQL_HANDLE_STMT, aStatement);
  SQLSMALLINT count = 0;
  SQLNumResultCols(aStatement, &count);
  TTexts values;
  for (SQLUSMALLINT column = 1; column <= count; ++column) {
    std::array<SQLWCHAR, 200> text{};
    SQLLEN length = 0;
    EXPECT_EQ(SQLGetData(aStatement, column, SQL_C_WCHAR, text.data(), sizeof text, &length), SQL_SUCCESS);
    values.push_back(length == SQL_NULL_DATA ? "NULL" : FromOdbcText(text.data()));
  }
  return Join(values, "|");
}

TTexts TDriverTest::Rows(SQLHSTMT aStatement) const {
  TTexts rows;
  for (std::string row = NextRow(aStatement); row != "end" && rows.size() < 100; row = NextRow(aStatement))
    rows.push_back(row);
  return rows;
}

TTexts TDriverTest::Columns() const {
  SQLSMALLINT count = 0;
  SQLNumResultCols(FStatement, &count);
  TTexts columns;
  for (SQLUSMALLINT column = 1; column <= count; ++column) {
    std::array<SQLWCHAR, 100> name{};
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    const SQLRETURN result = SQLDescribeColW(FStatement, column, name.data(), name.size(), nullptr, &type,
                                             &size, nullptr, nullptr);
    columns.push_back(result == SQL_SUCCESS ? fmt::format("{} {} {}", FromOdbcText(name.data()), type, size)
                                            : Diagnostic());
  }
  return columns;
}

std::string TDriverTest::Diagnostic(SQLSMALLINT aType, SQLHANDLE aHandle) {
  std::array<SQLWCHAR, 6> state{};
  std::array<SQLWCHAR, 1000> message{};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (SQLGetDiagRecW(aType, aHandle, 1, state.data(), &native, message.data(), message.size(), &length) !=
      SQL_SUCCESS)
    return "no record";
  return FromOdbcText(state.data()) + " " +
         RegExGroup(FromOdbcText(message.data()), R"((?s)^(?:\[.*?\] ?)*(.*))", 1);
}

std::string TDriverTest::Outcome(SQLRETURN aResult) const {
  if (aResult == SQL_SUCCESS) return "ok";
  if (aResult == SQL_NO_DATA) return "end";
  std::string state = Diagnostic().substr(0, 5);
  EXPECT_EQ(aResult, state.starts_with("01") ? SQL_SUCCESS_WITH_INFO : SQL_ERROR) << state;
  return state;
}

}  // namespace dravik::test
