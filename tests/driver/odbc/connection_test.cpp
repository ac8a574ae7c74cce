#include <array>

#include "driver/odbc/base/odbc_buffer.h"
#include "driver/odbc/dsn/dsn_settings.h"
#include "platform/files.h"
#include "tests/driver/odbc/driver_test.h"
#include "tests/support/error_of.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using driver::FromOdbcText;
using driver::TDSNSettings;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Connection = TDriverTest;

TEST_F(Connection, SendsTheApplicationsItemsBeforeTheDataSources) {
  FOdbc.AddDataSource(
      "Sales", FServer.Address(),
      {{"alias", "ALIAS1 (Test data)"}, {"company", "C01 (Head office)"}, {"autoexpand", "1"}});
  std::array<SQLWCHAR, 10> completed{};
  SQLSMALLINT length = 0;
  ASSERT_EQ(SQLDriverConnectW(FConnection, nullptr, TWide("DSN=Sales;alias=X"), SQL_NTS, completed.data(),
                              completed.size(), &length, SQL_DRIVER_COMPLETE),
            SQL_SUCCESS_WITH_INFO);
  EXPECT_THAT(Diagnostic(SQL_HANDLE_DBC, FConnection), StartsWith("01004 "));
  EXPECT_EQ(FromOdbcText(completed.data()), "DSN=Sales");
  EXPECT_EQ(length, 17);
  Disconnect();
  ASSERT_EQ(SQLConnectW(FConnection, TWide("Bankrupt"), 4, TWide("user"), SQL_NTS, TWide("secret"), SQL_NTS),
            SQL_SUCCESS);
  Disconnect();

  EXPECT_THAT(
      FServer.TakeCalls(),
      ElementsAre(
          "Connect DSN=Sales;alias=X;alias=ALIAS1;company=C01;autoexpand=1;ver=3;client=odbc;pack=synlz",
          kDisconnectCall,
          "Connect DSN=Bank;alias=BANK;company=BNK;autoexpand=0;ver=3;client=odbc;pack=synlz",
          kDisconnectCall));
}

TEST_F(Connection, SaysWhyItCannotConnectAndCanTryAgain) {
  FOdbc.AddDataSource("NoPort", "127.0.0.1");
  const std::string deadPort = std::to_string(FreePort());
  FOdbc.AddDataSource("Down", "127.0.0.1:" + deadPort);
  const std::pair<std::string, std::string> cases[] = {
      {"DSN=Bank;alias=WRONG", "Alias \"WRONG\" not found."},
      {"DSN=Bank;Type=carrier", "Unknown server link \"carrier\"."},
      {"DSN=NoPort", "\"127.0.0.1\" is not of the form host:port"},
      {"Driver=" + BuiltDriver().string(), "\"\" is not of the form host:port"},
      {"DSN=Down", deadPort}};
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(TryToConnect(text), SQL_ERROR) << text;
    EXPECT_THAT(Diagnostic(SQL_HANDLE_DBC, FConnection), AllOf(StartsWith("28000 "), HasSubstr(message)));
  }
  Connect();
}

TEST_F(Connection, AnswersForItselfItsServerAndSQLite) {
  Connect();
  const auto text = [&](SQLUSMALLINT type, SQLSMALLINT size = 100) {
    std::array<SQLWCHAR, 50> value{};
    SQLSMALLINT length = 0;
    const SQLRETURN result = SQLGetInfoW(FConnection, type, value.data(), size, &length);
    return fmt::format("{} {} {}", result, FromOdbcText(value.data()), length);
  };
  EXPECT_EQ(text(SQL_DBMS_NAME), "0 T24 Süd 14");
  EXPECT_EQ(text(SQL_DBMS_VER), "0 R19 6");
  EXPECT_THAT(text(SQL_DRIVER_NAME), StartsWith("0 " + BuiltDriver().filename().string()));
  EXPECT_THAT(text(SQL_DRIVER_VER), testing::MatchesRegex(R"(0 [0-9]+\.[0-9]+\.[0-9]+\.0 [0-9]+)"));
  EXPECT_EQ(text(SQL_SERVER_NAME),
            fmt::format("0 {} {}", FServer.Address(), FServer.Address().size() * sizeof(SQLWCHAR)));
  EXPECT_EQ(text(SQL_TABLE_TERM), "0 TABLE 10");
  EXPECT_EQ(text(SQL_TABLE_TERM, 7), "1 TA 10");
  EXPECT_THAT(Diagnostic(SQL_HANDLE_DBC, FConnection), StartsWith("01004"));

  std::array<SQLUSMALLINT, 2> narrow{9, 9};
  SQLGetInfoW(FConnection, SQL_TXN_CAPABLE, narrow.data(), 0, nullptr);
  EXPECT_THAT(narrow, ElementsAre(SQL_TC_NONE, 9));
  std::array<SQLUINTEGER, 2> wide{9, 9};
  SQLGetInfoW(FConnection, SQL_GETDATA_EXTENSIONS, wide.data(), 0, nullptr);
  EXPECT_THAT(wide, ElementsAre(15, 9));
  // Text reads as narrow and as wide text; applications choose how to read by this answer.
  constexpr SQLUINTEGER allText = SQL_CVT_CHAR | SQL_CVT_VARCHAR | SQL_CVT_LONGVARCHAR | SQL_CVT_WCHAR |
                                  SQL_CVT_WVARCHAR | SQL_CVT_WLONGVARCHAR;
  for (const SQLUSMALLINT type : {SQL_CONVERT_CHAR, SQL_CONVERT_VARCHAR, SQL_CONVERT_LONGVARCHAR,
                                  SQL_CONVERT_WCHAR, SQL_CONVERT_WVARCHAR, SQL_CONVERT_WLONGVARCHAR}) {
    SQLUINTEGER conversions = 0;
    EXPECT_EQ(SQLGetInfoW(FConnection, type, &conversions, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(conversions & allText, allText) << type;
  }
  SQLUINTEGER fromNumbers = 0;
  SQLGetInfoW(FConnection, SQL_CONVERT_BIGINT, &fromNumbers, 0, nullptr);
  EXPECT_EQ((fromNumbers & SQL_CVT_WVARCHAR) != 0, (fromNumbers & SQL_CVT_VARCHAR) != 0);

  EXPECT_EQ(SQLSetConnectAttrW(FConnection, SQL_ATTR_AUTOCOMMIT, Attribute(SQL_AUTOCOMMIT_OFF), 0),
            SQL_SUCCESS);
  SQLGetConnectAttrW(FConnection, SQL_ATTR_AUTOCOMMIT, wide.data(), 0, nullptr);
  EXPECT_THAT(wide, ElementsAre(SQL_AUTOCOMMIT_ON, 9));
  EXPECT_EQ(SQLSetConnectAttrW(FConnection, SQL_ATTR_CONNECTION_TIMEOUT, Attribute(5), 0), SQL_ERROR);
  EXPECT_EQ(Diagnostic(SQL_HANDLE_DBC, FConnection), "HYC00 Optional feature not implemented");
  for (const SQLINTEGER unknown : {99, 1300, 20000}) {
    EXPECT_EQ(SQLSetConnectAttrW(FConnection, unknown, Attribute(1), 0), SQL_ERROR);
    EXPECT_EQ(Diagnostic(SQL_HANDLE_DBC, FConnection), "HY092 Invalid attribute/option identifier");
    EXPECT_EQ(SQLGetConnectAttrW(FConnection, unknown, wide.data(), 0, nullptr), SQL_ERROR);
    EXPECT_EQ(Diagnostic(SQL_HANDLE_DBC, FConnection), "HY092 Invalid attribute/option identifier");
  }
  EXPECT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttrW(FConnection, SQL_ATTR_LOGIN_TIMEOUT, Attribute(5), 0)));

  std::array<SQLWCHAR, 20> native{};
  SQLINTEGER length = 0;
  EXPECT_EQ(SQLNativeSqlW(FConnection, TWide("select ü"), SQL_NTS, native.data(), native.size(), &length),
            SQL_SUCCESS);
  EXPECT_EQ(FromOdbcText(native.data()), "select ü");
}

TEST_F(Connection, DisconnectFreesTheStatementsThatAreLeft) {
  Connect();
  Query("A integer", "(1)");
  Query("A integer", "(2)", NewStatement());
  FServer.TakeCalls();
  Disconnect();
  EXPECT_THAT(FServer.TakeCalls(), ElementsAre("FinishJob 1", "FinishJob 2", kDisconnectCall));
}

// After SQL_ERROR the driver manager would keep the statements' handles, and pass them to us again.
TEST_F(Connection, DisconnectSucceedsWithAWarningWhenTheServerIsGone) {
  {
    TScriptedServer server;
    FOdbc.AddDataSource("Mortal", server.Address());
    Connect("DSN=Mortal");
    server.Play({.FFiles = {ResultFile("A integer", "(1)")}, .FIsLocal = false});
    ASSERT_EQ(Execute("select a"), SQL_SUCCESS);
  }
  EXPECT_EQ(SQLDisconnect(FConnection), SQL_SUCCESS_WITH_INFO);
  EXPECT_THAT(Diagnostic(SQL_HANDLE_DBC, FConnection), AllOf(StartsWith("01002 "), HasSubstr("127.0.0.1")));
  Connect();
}

TEST_F(Connection, LogsAtTheDataSourcesLevel) {
  const auto logOfAFailure = [&](const std::string& level, const std::string& sql) {
    const auto file = TOdbcFiles::LogDir() / (BuiltDriver().stem().string() + ".log");
    const std::size_t before = exists(file) ? file_size(file) : 0;
    FOdbc.AddDataSource("Bank", FServer.Address(), {{"loglevel", level}});
    Connect();
    FServer.Play({.FFailure = "No such table."});
    Execute(sql);
    Disconnect();
    return exists(file) ? ReadFile(file).substr(before) : "";
  };
  EXPECT_EQ(logOfAFailure("0 - None", "select 0"), "");
  EXPECT_THAT(logOfAFailure("nonsense", "select 1"),
              AllOf(HasSubstr("Failed to execute: select 1"), HasSubstr("Exception: No such table. at "),
                    Not(HasSubstr("Job status"))));
  EXPECT_THAT(logOfAFailure("3 - Debug", "select 3"), HasSubstr("Job status: {\"Status\":3"));
}

// The log's place is fixed at the driver's first use in a process, so each case needs a fresh one. Without
// the right to write into the data folder, the user's own folder takes the log; without that either, there
// is none.
TEST(ConnectionDeathTest, LogsWhereTheUserMayWrite) {
  struct TLogging : TDriverTest {
    explicit TLogging(bool aHasStateFolder) : FHasStateFolder(aHasStateFolder) {}
    void TestBody() override {
      // Below a file no folder can be made, whoever we are.
      setenv("OSTREL_DATA_DIR", (FFolder / "data").c_str(), 1);
      FFolder.Write("data", "");
      setenv("XDG_STATE_HOME", (FFolder / (FHasStateFolder ? "state" : "data")).c_str(), 1);
      Connect("DSN=Bank;SysLog=trace.txt");
      FServer.Play({.FFiles = {ResultFile("A integer", "(1)")}});
      Execute("select a");
      Execute("select a");
      FServer.Play({.FFailure = "Logged somewhere."});
      Execute("select b");
      std::cerr << Diagnostic();
      const auto logs = FFolder / "state/Ostrel/logs";
      const auto log = logs / (BuiltDriver().stem().string() + ".log");
      if (exists(log) && ReadFile(log).find("Logged somewhere.") != std::string::npos &&
          ReadFile(logs / "trace.txt") == "/Cached query used.//File on client deleted./") {
        std::cerr << " in the user's folder";
      }
    }
    const bool FHasStateFolder;
    const TTempFolder FFolder;
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [](bool aHasStateFolder) {
    TLogging(aHasStateFolder).TestBody();
    std::exit(0);
  };
  EXPECT_EXIT(run(true), testing::ExitedWithCode(0), "42000 Logged somewhere. in the user's folder");
  EXPECT_EXIT(run(false), testing::ExitedWithCode(0), "42000 Logged somewhere.$");
}

using DataSource = TDriverTest;

TEST_F(DataSource, IsSavedAndRenamed) {
  TDSNSettings settings{"A", "srv1:888", "BANK (Line one\nDriver=/tmp/evil.so)", "BNK (Head office)",
                        "1", "4"};
  const std::string driver = BuiltDriver();
  settings.Save(driver, "");
  const TDSNSettings stored = TDSNSettings::Load("A");
  EXPECT_EQ(stored.FAlias, "BANK (Line one Driver=/tmp/evil.so)");
  EXPECT_EQ(stored.GetLogLevel(), llTrace);

  settings.FName = "not[valid]";
  EXPECT_THAT(ErrorOf([&] { settings.Save(driver, "A"); }), HasSubstr("Cannot write the data source"));
  settings.FName = "a";
  settings.Save(driver, "A");
  EXPECT_EQ(TDSNSettings::Load("a").FHost, "srv1:888");

  settings.FName = "B";
  settings.Save(driver, "a");
  EXPECT_THAT(ReadFile(FOdbc.UserFile()),
              AllOf(HasSubstr("[B]"), Not(HasSubstr("[A]")), Not(HasSubstr("[a]"))));
  EXPECT_EQ(TDSNSettings::Load("B").GetCompanyName(), "BNK");
}

}  // namespace
}  // namespace dravik::test
