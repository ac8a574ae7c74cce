// What applications are told, call by call, through the driver manager.

#include <array>
#include <functional>

#include "driver/odbc/base/odbc_buffer.h"
#include "tests/driver/odbc/driver_test.h"

namespace dravik::test {
namespace {

using driver::FromOdbcText;
using testing::StartsWith;

class Answers : public TDriverTest {
 protected:
  void SetUp() override { Connect(); }

  std::string ConnectionDiagnostic() const { return Diagnostic(SQL_HANDLE_DBC, FConnection); }
};

TEST_F(Answers, TheRecordsAreThoseOfTheLastCall) {
  Query("N integer", "(1)");
  const auto describeBeyondTheLast = [&] {
    return SQLDescribeColW(FStatement, 9, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  };
  struct TCase {
    const char* FWhat;
    std::function<SQLRETURN()> FRefused;
    std::function<SQLRETURN()> FNext;
    std::function<std::string()> FDiagnostic;
    std::string FExpected;  // the next call's outcome and first record
  };
  const TCase cases[] = {
      {"a column attribute that is unknown", describeBeyondTheLast,
       [&] { return SQLColAttributeW(FStatement, 1, 9999, nullptr, 0, nullptr, nullptr); },
       [&] { return Diagnostic(); }, "-1 HY091"},
      {"a statement call that succeeds", describeBeyondTheLast,
       [&] {
         SQLSMALLINT count = 0;
         return SQLNumResultCols(FStatement, &count);
       },
       [&] { return Diagnostic(); }, "0 no record"},
      {"a second refusal", describeBeyondTheLast, describeBeyondTheLast,
       [&] {
         const std::string first = Diagnostic().substr(0, 5);
         SQLWCHAR state[6]{};
         const SQLRETURN second =
             SQLGetDiagRecW(SQL_HANDLE_STMT, FStatement, 2, state, nullptr, nullptr, 0, nullptr);
         return first + (second == SQL_NO_DATA ? " alone" : " and more");
       },
       "-1 07009 alone"},
      {"a connection attribute that is set",
       [&] { return SQLGetConnectAttrW(FConnection, SQL_ATTR_CURRENT_CATALOG, nullptr, 0, nullptr); },
       [&] { return SQLSetConnectAttrW(FConnection, SQL_ATTR_AUTOCOMMIT, Attribute(SQL_AUTOCOMMIT_ON), 0); },
       [&] { return ConnectionDiagnostic(); }, "0 no record"},
      {"information after a cut text",
       [&] {
         std::array<SQLWCHAR, 2> text{};
         return SQLGetInfoW(FConnection, SQL_DBMS_NAME, text.data(), sizeof text, nullptr);
       },
       [&] {
         SQLUSMALLINT value = 0;
         return SQLGetInfoW(FConnection, SQL_TXN_CAPABLE, &value, sizeof value, nullptr);
       },
       [&] { return ConnectionDiagnostic(); }, "0 no record"},
  };
  for (const TCase& item : cases) {
    EXPECT_NE(item.FRefused(), SQL_SUCCESS) << item.FWhat;
    const SQLRETURN next = item.FNext();
    EXPECT_THAT(fmt::format("{} {}", next, item.FDiagnostic()), StartsWith(item.FExpected)) << item.FWhat;
  }
}

TEST_F(Answers, ACutTextIsAWarningWithTheWholeLength) {
  struct TCase {
    const char* FWhat;
    std::function<SQLRETURN(SQLWCHAR*, SQLSMALLINT, SQLINTEGER&)> FCall;  // a buffer of characters
    SQLSMALLINT FUnit;  // bytes in a unit of its size and length
  };
  const auto info = [&](SQLUSMALLINT aType) {
    return [&, aType](SQLWCHAR* aText, SQLSMALLINT aSize, SQLINTEGER& aLength) {
      SQLSMALLINT length = 0;
      const SQLRETURN result = SQLGetInfoW(FConnection, aType, aText, aSize * 2, &length);
      aLength = length;
      return result;
    };
  };
  const TCase cases[] = {
      {"driver name", info(SQL_DRIVER_NAME), 2},
      {"driver version", info(SQL_DRIVER_VER), 2},
      {"database name", info(SQL_DATABASE_NAME), 2},
      {"server's product", info(SQL_DBMS_NAME), 2},
      {"server's version", info(SQL_DBMS_VER), 2},
      {"SQLite's keywords", info(SQL_KEYWORDS), 2},
      {"native SQL",
       [&](SQLWCHAR* aText, SQLSMALLINT aSize, SQLINTEGER& aLength) {
         return SQLNativeSqlW(FConnection, TWide("select ü from x"), SQL_NTS, aText, aSize, &aLength);
       },
       1},
  };
  for (const TCase& item : cases) {
    std::array<SQLWCHAR, 2000> whole{};
    SQLINTEGER wholeLength = 0;
    ASSERT_EQ(item.FCall(whole.data(), whole.size(), wholeLength), SQL_SUCCESS) << item.FWhat;
    ASSERT_GT(wholeLength, 2 * item.FUnit) << item.FWhat;

    std::array<SQLWCHAR, 3> cut{};
    SQLINTEGER cutLength = 0;
    EXPECT_EQ(item.FCall(cut.data(), cut.size(), cutLength), SQL_SUCCESS_WITH_INFO) << item.FWhat;
    EXPECT_EQ(cutLength, wholeLength) << item.FWhat;
    EXPECT_EQ(FromOdbcText(cut.data()), FromOdbcText(whole.data()).substr(0, 2)) << item.FWhat;
    EXPECT_THAT(ConnectionDiagnostic(), StartsWith("01004 ")) << item.FWhat;
  }
}

// The manager answers from what the library exports, and we from a list of our own: both must agree.
TEST_F(Answers, TheFunctionsThatWorkAreNamedAndNoOthers) {
  SQLHDBC own = nullptr;
  SQLGetInfoW(FConnection, SQL_DRIVER_HDBC, &own, sizeof own, nullptr);
  std::array<SQLUSMALLINT, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE> told{};
  std::array<SQLUSMALLINT, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE> ours{};
  ASSERT_EQ(SQLGetFunctions(FConnection, SQL_API_ODBC3_ALL_FUNCTIONS, told.data()), SQL_SUCCESS);
  ASSERT_EQ(DRIVER(SQLGetFunctions)(own, SQL_API_ODBC3_ALL_FUNCTIONS, ours.data()), SQL_SUCCESS);
  std::array<SQLUSMALLINT, 100> odbc2{};
  ASSERT_EQ(DRIVER(SQLGetFunctions)(own, SQL_API_ALL_FUNCTIONS, odbc2.data()), SQL_SUCCESS);
  for (SQLUSMALLINT function = 0; function < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * 16; ++function) {
    const bool isManagers = function == SQL_API_SQLDRIVERS || function == SQL_API_SQLDATASOURCES ||
                            function == SQL_API_SQLALLOCHANDLESTD;
    const SQLUSMALLINT exists = SQL_FUNC_EXISTS(ours.data(), function);
    if (!isManagers) {
      EXPECT_EQ(SQL_FUNC_EXISTS(told.data(), function), exists) << function;
    }
    const bool asksForAList = function == SQL_API_ALL_FUNCTIONS || function == SQL_API_ODBC3_ALL_FUNCTIONS;
    SQLUSMALLINT one = 7;
    if (!asksForAList) DRIVER(SQLGetFunctions)(own, function, &one);
    EXPECT_EQ(one, asksForAList ? 7 : exists) << function;
    if (function < odbc2.size()) {
      EXPECT_EQ(odbc2[function], exists) << function;
    }
  }
  for (const SQLUSMALLINT refused :
       {SQL_API_SQLBINDPARAMETER, SQL_API_SQLPRIMARYKEYS, SQL_API_SQLSPECIALCOLUMNS, SQL_API_SQLPROCEDURES,
        SQL_API_SQLPROCEDURECOLUMNS, SQL_API_SQLBULKOPERATIONS, SQL_API_SQLCOPYDESC, SQL_API_SQLSETDESCFIELD,
        SQL_API_SQLSETDESCREC})
    EXPECT_FALSE(SQL_FUNC_EXISTS(told.data(), refused)) << refused;
  for (const SQLUSMALLINT working : {SQL_API_SQLTABLES, SQL_API_SQLCOLUMNS, SQL_API_SQLGETDESCFIELD,
                                     SQL_API_SQLFETCHSCROLL, SQL_API_SQLCANCEL})
    EXPECT_TRUE(SQL_FUNC_EXISTS(told.data(), working)) << working;

  EXPECT_EQ(Outcome(SQLPrimaryKeysW(FStatement, nullptr, 0, nullptr, 0, TWide("T"), SQL_NTS)), "IM001");

  // What is named works: the catalogue functions answer with the standard's columns, and a parameter that no
  // statement can have is refused.
  FServer.Play({.FDescriptionFile = "create table T (N integer)"});
  const std::pair<std::function<SQLRETURN()>, SQLSMALLINT> catalogue[] = {
      {[&] {
         return SQLStatisticsW(FStatement, nullptr, 0, nullptr, 0, TWide("T"), SQL_NTS, SQL_INDEX_ALL,
                               SQL_QUICK);
       },
       13},
      {[&] {
         return SQLForeignKeysW(FStatement, nullptr, 0, nullptr, 0, TWide("T"), SQL_NTS, nullptr, 0, nullptr,
                                0, nullptr, 0);
       },
       14},
      {[&] {
         return SQLColumnPrivilegesW(FStatement, nullptr, 0, nullptr, 0, TWide("T"), SQL_NTS, nullptr, 0);
       },
       8},
      {[&] { return SQLTablePrivilegesW(FStatement, nullptr, 0, nullptr, 0, TWide("T"), SQL_NTS); }, 7},
  };
  for (const auto& [call, columns] : catalogue) {
    SQLFreeStmt(FStatement, SQL_CLOSE);
    ASSERT_EQ(call(), SQL_SUCCESS) << columns;
    SQLSMALLINT count = 0;
    SQLNumResultCols(FStatement, &count);
    EXPECT_EQ(count, columns);
    EXPECT_EQ(SQLFetch(FStatement), SQL_NO_DATA) << columns;
  }
  SQLSMALLINT type = 0;
  EXPECT_EQ(Outcome(SQLDescribeParam(FStatement, 1, &type, nullptr, nullptr, nullptr)), "07009");
  EXPECT_EQ(type, 0);

  // The calls of the second version reach the same attributes as those of the third.
  SQLFreeStmt(FStatement, SQL_CLOSE);
  ASSERT_EQ(Outcome(SQLSetScrollOptions(FStatement, SQL_CONCUR_READ_ONLY, SQL_SCROLL_STATIC, 1)), "ok");
  SQLULEN cursor = 0;
  SQLGetStmtAttrW(FStatement, SQL_ATTR_CURSOR_TYPE, &cursor, 0, nullptr);
  EXPECT_EQ(cursor, SQL_CURSOR_STATIC);
  SQLUINTEGER isolation = 7;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLGetConnectOptionW(FConnection, SQL_TXN_ISOLATION, &isolation)));
  EXPECT_EQ(isolation, 0U);
}

}  // namespace
}  // namespace dravik::test
