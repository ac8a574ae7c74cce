#include <fcntl.h>

#include <array>
#include <future>
#include <thread>

#include "driver/odbc/base/odbc_buffer.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/sqlite.h"
#include "tests/driver/odbc/driver_test.h"
#include "tests/support/sqlite_rows.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using driver::FromOdbcText;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

class Execution : public TDriverTest {
 protected:
  void SetUp() override { Connect(); }

  SQLLEN RowCount() const {
    SQLLEN count = 0;
    SQLRowCount(FStatement, &count);
    return count;
  }

  static std::string Numbers(const std::string& aRows) { return ResultFile("N integer", aRows); }
};

TEST_F(Execution, TheSameTextReadsTheSameFileAndAnotherFinishesTheJob) {
  Disconnect();
  Connect("DSN=Bank;SysLog=reuse.txt");
  FServer.Play({.FFiles = {Numbers("(1), (2)")}});
  Execute("select a");
  EXPECT_EQ(NextRow(), "1");
  Execute("select a");
  EXPECT_THAT(Rows(), ElementsAre("1", "2"));
  EXPECT_EQ(RowCount(), 42);

  SQLSetStmtAttrW(FStatement, SQL_ATTR_MAX_ROWS, Attribute(1), 0);
  Execute("select a");
  EXPECT_THAT(Rows(), ElementsAre("1"));
  Execute("select b");
  EXPECT_THAT(Rows(), ElementsAre("1"));
  EXPECT_THAT(FServer.TakeCalls(), ElementsAre("Execute select a, 0", "FinishJob 1", "Execute select a, 1",
                                               "FinishJob 2", "Execute select b, 1"));
  EXPECT_THAT(FServer.FilesLeft(), SizeIs(1));
  EXPECT_EQ(ReadFile(TOdbcFiles::LogDir() / "reuse.txt"),
            "/Cached query used.//File on client deleted.//File on client deleted./");
}

TEST_F(Execution, ARowLimitBeyond32BitsIsNoLimit) {
  SQLSetStmtAttrW(FStatement, SQL_ATTR_MAX_ROWS, Attribute((SQLULEN{1} << (sizeof(SQLULEN) * 8 - 1)) + 1), 0);
  Query("N integer", "(1), (2)");
  EXPECT_THAT(Rows(), ElementsAre("1", "2"));
  EXPECT_THAT(FServer.TakeCalls(), ElementsAre("Execute query 1, 0"));
}

// Some applications count the terminator into the statement's length.
TEST_F(Execution, ATerminatorCountedIntoTheLengthIsNoPartOfTheStatement) {
  FServer.Play({.FFiles = {ResultFile("N integer", "(1)")}});
  const std::u16string text(u"select n\0", 9);
  ASSERT_EQ(SQLExecDirectW(FStatement, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.data())),
                           static_cast<SQLINTEGER>(text.size())),
            SQL_SUCCESS);
  EXPECT_THAT(Rows(), ElementsAre("1"));
  EXPECT_THAT(FServer.TakeCalls(), ElementsAre("Execute select n, 0"));
}

TEST_F(Execution, AFailedJobGivesItsReasonAndIsNotRemembered) {
  Query("N integer", "(1)");
  FServer.Play({.FFailure = "Table \"KÜHE\" not found."});
  EXPECT_EQ(Execute("select a"), SQL_ERROR);
  EXPECT_EQ(Diagnostic(), "42000 Table \"KÜHE\" not found.");
  EXPECT_THAT(FServer.TakeCalls(), Contains("FinishJob 2"));

  FServer.Play({});
  EXPECT_EQ(Execute("select a"), SQL_NO_DATA);
  FServer.Play({.FFiles = {Numbers("(5)")}});
  EXPECT_EQ(Execute("select a"), SQL_SUCCESS);
  EXPECT_THAT(Rows(), ElementsAre("5"));
}

TEST_F(Execution, AParameterMarkerIsAnError) {
  FServer.Play({.FFiles = {Numbers("(1)")}, .FDescriptionFile = Numbers("")});
  SQLPrepareW(FStatement, TWide("select a from t where b = 'it''s' and c = ?"), SQL_NTS);
  EXPECT_EQ(Outcome(SQLExecute(FStatement)), "07002");
  EXPECT_EQ(Outcome(Execute("select \"a?\", b[?] from t -- why?\n where /* ? */ c = 'what''s that?'")), "ok");
}

TEST_F(Execution, APreparedDescriptionLastsWhileItIsTrue) {
  const std::string columns = "NAME character(300), N integer, F float, D date, T datetime, NOTE text";
  const TTexts prepared{"NAME -9 300", "N -5 19", "F 8 15", "D 91 10", "T 93 19", "NOTE -10 65536"};
  FServer.Play({.FFiles = {ResultFile(columns, "('a', 1, 1.5, null, null, 'b')")},
                .FDescriptionFile = ResultFile(columns)});
  ASSERT_EQ(SQLPrepareW(FStatement, TWide("select a"), SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(Columns(), prepared);
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(SQLExecute(FStatement), SQL_SUCCESS);
    EXPECT_EQ(Columns(), prepared);
    EXPECT_THAT(Rows(), ElementsAre("a|1|1.5|NULL|NULL|b"));
    SQLCloseCursor(FStatement);
  }
  EXPECT_THAT(FServer.TakeCalls(), ElementsAre("Prepare select a", "Execute select a, 0"));

  Query("OTHER date", "");
  EXPECT_THAT(Columns(), ElementsAre("OTHER 91 10"));

  SQLCloseCursor(FStatement);
  FServer.Play({.FFiles = {Numbers("(1000123456789012)")}, .FDescriptionFile = Numbers("")});
  SQLPrepareW(FStatement, TWide("select n"), SQL_NTS);
  SQLExecute(FStatement);
  EXPECT_THAT(Columns(), ElementsAre("N -5 19"));

  SQLCloseCursor(FStatement);
  FServer.Play({.FDescriptionFile = ResultFile("B varbinary(10)")});
  SQLPrepareW(FStatement, TWide("select b"), SQL_NTS);
  EXPECT_THAT(Columns(), ElementsAre("HY000 Invalid field type \"varbinary\""));
}

TEST_F(Execution, ManyCursorsOfAConnectionInterleave) {
  std::vector<SQLHSTMT> statements;
  for (int i = 0; i < 12; ++i) {
    statements.push_back(NewStatement());
    Query("N integer", fmt::format("({}), ({})", i, i + 100), statements.back());
    EXPECT_EQ(NextRow(statements.back()), std::to_string(i));
  }
  Query("N integer", "(100)", statements.front());
  for (int i = 0; i < 12; ++i) EXPECT_THAT(Rows(statements[i]), ElementsAre(std::to_string(i + 100)));
}

TEST_F(Execution, StatementsOfAConnectionRunOnSeveralThreads) {
  FServer.Play({.FFiles = {Numbers("(1), (2)")}, .FIsLocal = false});
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([this, statement = NewStatement()] {
      for (int run = 0; run < 5; ++run) {
        Execute("select " + std::to_string(run), statement);
        EXPECT_THAT(Rows(statement), ElementsAre("1", "2"));
      }
    });
  }
}

TEST_F(Execution, CancelFromAnotherThreadEndsThePolling) {
  FServer.Play({.FKeepsRunning = true});
  auto execution = std::async(std::launch::async, [&] { return Execute("select a"); });
  ASSERT_TRUE(WaitUntil([&] { return FServer.Polls() > 0; }));
  EXPECT_EQ(SQLCancel(FStatement), SQL_SUCCESS);
  EXPECT_EQ(execution.get(), SQL_ERROR);
  EXPECT_THAT(Diagnostic(), StartsWith("HY008 "));
  EXPECT_TRUE(WaitUntil([&] {
    return FServer.Calls() == TTexts{"Execute select a, 0", "CancelJob 1", "FinishJob 1"};
  }));
  FServer.TakeCalls();

  FServer.Play({.FFiles = {Numbers("(1)")}});
  Execute("select a");
  EXPECT_THAT(Rows(), ElementsAre("1"));
  // With nothing to end, a cancel stops the job itself, and the next call learns of it. (The manager would
  // close the cursor instead.)
  FServer.Play({.FFiles = {Numbers("(1)"), Numbers("(2)")}});
  Execute("select b");
  SQLHSTMT own = FStatement;
  SQLGetInfoW(FConnection, SQL_DRIVER_HSTMT, &own, sizeof own, nullptr);
  SQLDescribeColW(FStatement, 9, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(DRIVER(SQLCancel)(own), SQL_SUCCESS);
  EXPECT_EQ(DRIVER(SQLGetDiagRecW)(SQL_HANDLE_STMT, own, 1, nullptr, nullptr, nullptr, 0, nullptr),
            SQL_NO_DATA);
  EXPECT_THAT(FServer.TakeCalls(), Contains("CancelJob 3"));
  for (const char* row : {"1", "42000 User cancel."}) EXPECT_EQ(NextRow(), row);
}

// The server, or the host behind it, may keep any call waiting for minutes. A cancel from another thread
// ends the wait at once, and what the server makes for the call meanwhile is ended behind it.
TEST_F(Execution, CancelEndsAWaitForASilentHostAtOnce) {
  SQLHSTMT own = FStatement;
  SQLGetInfoW(FConnection, SQL_DRIVER_HSTMT, &own, sizeof own, nullptr);
  struct TCase {
    std::string FMethod;
    std::function<SQLRETURN()> FCall;
    TTexts FCalls;              // that the server has served in the end
    bool FAnswersLate = false;  // instead of failing in the end
    bool FIsLocal = true;
  };
  const auto prepare = [&] { return SQLPrepareW(FStatement, TWide("select c"), SQL_NTS); };
  const auto columns = [&] {
    return SQLColumnsW(FStatement, nullptr, 0, nullptr, 0, TWide("T"), SQL_NTS, nullptr, 0);
  };
  const TCase cases[] = {
      {"Execute", [&] { return Execute("select a"); }, {"Execute select a, 0", "CancelJob 1", "FinishJob 1"}},
      {"GetJobStatus",
       [&] { return Execute("select b"); },
       {"Execute select b, 0", "CancelJob 2", "FinishJob 2"}},
      {"Prepare", prepare, {}},
      {"GetTableFields", columns, {}},
      // The file of an answer that comes too late is deleted, wherever it lies.
      {"Prepare", prepare, {"Prepare select c"}, true},
      {"GetTableFields", columns, {"GetTableFields T", "GetFile"}, true, false},
      {"GetTableList",
       [&] { return SQLTablesW(FStatement, nullptr, 0, nullptr, 0, TWide("%"), SQL_NTS, nullptr, 0); },
       {"GetTableList , TABLE"},
       true},
  };
  int waits = 0;
  for (const TCase& item : cases) {
    FServer.Play({.FFiles = {Numbers("(1)")},
                  .FDescriptionFile = Numbers(""),
                  .FIsLocal = item.FIsLocal,
                  .FSilentIn = item.FMethod,
                  .FSilenceFails = item.FMethod != "Execute" && !item.FAnswersLate});
    auto call = std::async(std::launch::async, item.FCall);
    ASSERT_TRUE(WaitUntil([&] { return FServer.SilentCalls() > waits; })) << item.FMethod;
    ++waits;
    // Straight to the driver: the manager would drop the call's record for a cancel that comes after it.
    EXPECT_EQ(DRIVER(SQLCancel)(own), SQL_SUCCESS);
    ASSERT_EQ(call.wait_for(std::chrono::seconds(1)), std::future_status::ready) << item.FMethod;
    EXPECT_EQ(call.get(), SQL_ERROR) << item.FMethod;
    std::array<SQLWCHAR, 6> state{};
    DRIVER(SQLGetDiagRecW)(SQL_HANDLE_STMT, own, 1, state.data(), nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(FromOdbcText(state.data()), "HY008") << item.FMethod;

    FServer.Release();
    EXPECT_TRUE(WaitUntil([&] { return FServer.Calls() == item.FCalls; }))
        << item.FMethod << ": " << Join(FServer.Calls(), ", ");
    FServer.TakeCalls();
  }
  EXPECT_TRUE(WaitUntil([&] { return FServer.FilesLeft().empty() && FileNames(FOdbc.TempDir()).empty(); }))
      << Join(FServer.FilesLeft(), ", ") << "; " << Join(FileNames(FOdbc.TempDir()), ", ");
}

TEST_F(Execution, AFileThatIsNamedEarlyWaitsForTheJobsEnd) {
  FServer.Play({.FFiles = {Numbers("(1)")}, .FEndsAfterLastFile = true});
  Execute("select a");
  EXPECT_EQ(RowCount(), 42);
  EXPECT_THAT(Rows(), ElementsAre("1"));

  FServer.Play({.FFiles = {Numbers("(1)")}, .FFailure = "Admin canceled."});
  EXPECT_EQ(Execute("select b"), SQL_ERROR);
  EXPECT_EQ(Diagnostic(), "42000 Admin canceled.");
}

TEST_F(Execution, SeveralFilesReadAsOneResult) {
  FServer.Play(
      {.FFiles = {Numbers("(1), (2)"), Numbers(""), Numbers("(3)"), Numbers("(4)")}, .FIsLocal = false});
  Execute("select a");
  EXPECT_EQ(RowCount(), -1);
  EXPECT_EQ(Outcome(SQLSetStmtAttrW(FStatement, SQL_ATTR_ROW_ARRAY_SIZE, Attribute(10), 0)), "01S02");
  for (const char* row : {"1", "2", "3"}) EXPECT_EQ(NextRow(), row);
  EXPECT_THAT(FileNames(FOdbc.TempDir()), SizeIs(1));

  // The first file is gone, so this needs a new job; and the old one is still running.
  FServer.TakeCalls();
  Execute("select a");
  EXPECT_THAT(FServer.TakeCalls(),
              ElementsAre("CancelJob 1", "FinishJob 1", "Execute select a, 0", "GetFile"));
  EXPECT_THAT(Rows(), ElementsAre("1", "2", "3", "4"));
  EXPECT_EQ(RowCount(), 42);
  EXPECT_THAT(FServer.TakeCalls(), Contains("FinishJob 2"));
  EXPECT_THAT(FileNames(FOdbc.TempDir()), IsEmpty());
}

TEST_F(Execution, AJobThatFailsBetweenFilesIsNoShortResult) {
  FServer.Play({.FFiles = {Numbers("(1)"), Numbers("(2)")}, .FFailure = "The host went away."});
  Execute("select a");
  for (const char* row : {"1", "2", "42000 The host went away."}) EXPECT_EQ(NextRow(), row);
}

TEST_F(Execution, DownloadsAreKeptPrivate) {
  for (const bool packs : {true, false}) {
    FServer.Play({.FFiles = {Numbers("(1), (2)")}, .FIsLocal = false, .FPacks = packs});
    Execute(packs ? "select a" : "select b");
    const TTexts files = FileNames(FOdbc.TempDir());
    ASSERT_THAT(files, ElementsAre(AllOf(StartsWith("tmp"), testing::EndsWith(packs ? ".db3" : ".tmp"))));
    EXPECT_EQ(status(FOdbc.TempDir() / files[0]).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THAT(Rows(), ElementsAre("1", "2"));
  }
}

TEST_F(Execution, ABadDownloadIsAnError) {
  const auto overwrite = [](std::uint64_t offset) {
    return [offset](const fs::path& path) {
      TFile file(path, O_WRONLY);
      file.Seek(offset);
      file.Write("damage");
    };
  };
  const std::pair<TServerScript, std::string> cases[] = {
      {{.FRefusesDownloads = true}, "Cannot get result file from server: no such file"},
      {{.FCutsDownloads = true}, ""},
      {{.FPacks = false, .FCutsDownloads = true}, ""},
      {{.FOnFile = overwrite(40)}, ""},
      {{.FOnFile = overwrite(0)}, "not a database"}};
  for (auto [script, message] : cases) {
    script.FFiles = {Numbers("(1)")};
    script.FIsLocal = false;
    FServer.Play(script);
    EXPECT_EQ(Execute("select a"), SQL_ERROR);
    EXPECT_THAT(Diagnostic(), AllOf(StartsWith("42000"), HasSubstr(message)));
    EXPECT_THAT(FileNames(FOdbc.TempDir()), IsEmpty());
  }
}

TEST_F(Execution, DamageInTheMiddleOfAFileIsNoShortResult) {
  std::string rows = "('first')";
  for (int i = 0; i < 90; ++i) rows += ", (hex(zeroblob(90)))";
  // The rows are stored backwards, so the table's first leaf holds the last ones.
  const auto damage = [](const fs::path& path) {
    TFile file(path, O_WRONLY);
    file.Seek(2 * 4096);
    file.Write(std::string(100, '\xFF'));
  };
  FServer.Play({.FFiles = {ResultFile("T text", rows)}, .FOnFile = damage});
  ASSERT_EQ(Execute("select a"), SQL_SUCCESS);
  EXPECT_EQ(NextRow(), "first");
  std::string row = "0";
  while (row.starts_with("0")) row = NextRow();
  EXPECT_THAT(row, HasSubstr("malformed"));
}

TEST_F(Execution, ALocalFileThatIsNotOursToOpenIsDownloaded) {
  const TTempFolder elsewhere;
  const auto link = [&](const fs::path& path) {
    fs::rename(path, elsewhere / "precious");
    create_symlink(elsewhere / "precious", path);
  };
  FServer.Play({.FFiles = {Numbers("(1)")}, .FOnFile = link});
  Execute("select a");
  EXPECT_THAT(Rows(), ElementsAre("1"));
  EXPECT_THAT(FServer.TakeCalls(), Contains("GetFile"));
}

TEST_F(Execution, ALocalFileIsTakenOnlyWhenItCanBeNothingButTheServersResult) {
  const TTempFolder results;
  const TFolderUse resultsInUse(results.Path());
  const TTempFolder idle;
  // Another account could have opened it, and so could hold the lock that a server holds.
  const TTempFolder open;
  permissions(open.Path(), fs::perms(0755));
  const TFolderUse openInUse(open.Path());
  const auto database = [](const fs::path& path, const std::string& sql) {
    TSqliteDatabase(path, TSqliteMode::smCreate).Execute(sql);
    return path;
  };
  const std::string name = "temp0123456789ABCDEF0123456789ABCDEF.tmp";
  const fs::path outside = database(idle / name, Numbers("(1)"));
  const fs::path twin = database(idle / "twin", Numbers("(2)"));
  const fs::path precious = database(idle / "precious", Numbers("(3)"));
  const std::pair<std::string, fs::path> cases[] = {
      {"outside the result folder", outside},
      {"a link", results / "temp00000000000000000000000000000001.tmp"},
      {"a second name", results / "temp00000000000000000000000000000002.tmp"},
      {"not a result", database(results / "temp00000000000000000000000000000003.tmp", "create table N (a)")},
      {"not named so", database(results / "precious.tmp", Numbers("(4)"))},
      {"in a folder that others may enter", database(open / name, Numbers("(8)"))}};
  create_symlink(precious, cases[1].second);
  create_hard_link(twin, cases[2].second);

  // Such a file can only be downloaded, and the server grants that only for a file that it handed out.
  for (const auto& [what, path] : cases) {
    FServer.Play({.FFiles = {Numbers("(5)")}, .FNamesInstead = path, .FRefusesDownloads = true});
    EXPECT_EQ(Execute("select a"), SQL_ERROR) << what;
    EXPECT_EQ(Diagnostic(), "42000 Cannot get result file from server: no such file") << what;
    EXPECT_THAT(FServer.TakeCalls(), Contains("GetFile")) << what;
    EXPECT_TRUE(exists(symlink_status(path))) << what;
  }
  for (const fs::path& file : {outside, twin, precious})
    EXPECT_EQ(QueryLines(file, "select * from Data").size(), 1);

  const fs::path result = database(results / name, Numbers("(6)"));
  FServer.Play({.FFiles = {Numbers("(5)")}, .FNamesInstead = result, .FRefusesDownloads = true});
  Execute("select b");
  EXPECT_THAT(Rows(), ElementsAre("6"));
  EXPECT_THAT(FServer.TakeCalls(), Not(Contains("GetFile")));
  Query("N integer", "(7)");
  EXPECT_FALSE(exists(result));
}

TEST_F(Execution, OnlyAServerOnLoopbackIsBelievedThatItsFileIsLocal) {
  FServer.Play({.FFiles = {Numbers("(1)")}, .FDescriptionFile = Numbers("")});
  // 0.0.0.0 is no loopback address, yet the system delivers it to 127.0.0.1.
  for (const auto& [host, downloads] : {std::pair{"127.0.0.1", 0}, {"0.0.0.0", 2}}) {
    Disconnect();
    FOdbc.AddDataSource(host, host + FServer.Address().substr(FServer.Address().find(':')));
    Connect(fmt::format("DSN={}", host));
    SQLPrepareW(FStatement, TWide("select a"), SQL_NTS);
    SQLExecute(FStatement);
    EXPECT_THAT(Rows(), ElementsAre("1"));
    EXPECT_THAT(FServer.TakeCalls(), Contains("GetFile").Times(downloads)) << host;
  }
}

TEST_F(Execution, ADownloadNeedsATemporaryFolder) {
  FServer.Play({.FFiles = {Numbers("(1)")}, .FIsLocal = false, .FOnFile = DeleteFile});
  fs::remove(FOdbc.TempDir());
  EXPECT_EQ(Execute("select a"), SQL_ERROR);
  EXPECT_THAT(Diagnostic(),
              AllOf(StartsWith("42000 Failed to create a temp file in \"" + FOdbc.TempDir().string()),
                    HasSubstr("full access")));
  // That is what makes the server delete its file.
  EXPECT_THAT(FServer.TakeCalls(), ElementsAre("Execute select a, 0", "CancelJob 1", "FinishJob 1"));
  fs::create_directory(FOdbc.TempDir());
}

using CatalogueFiles = Execution;

TEST_F(CatalogueFiles, ListsColumnsAndIndexesIntoBoundBuffers) {
  std::array<char, 40> name{};
  SQLBindCol(FStatement, 4, SQL_C_CHAR, name.data(), name.size(), nullptr);
  for (const bool isLocal : {true, false}) {
    FServer.Play({.FDescriptionFile = "create table CUSTOMER (_ID character(10), SECTOR integer); create "
                                      "unique index PK on CUSTOMER (_ID)",
                  .FIsLocal = isLocal});
    ASSERT_EQ(SQLColumnsW(FStatement, nullptr, 0, nullptr, 0, TWide("customer"), SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    EXPECT_THAT(Rows(), ElementsAre(HasSubstr("|CUSTOMER|_ID|-9|"), HasSubstr("|CUSTOMER|SECTOR|-5|")));
    EXPECT_STREQ(name.data(), "SECTOR");
    EXPECT_EQ(FServer.FilesLeft().size() + FileNames(FOdbc.TempDir()).size(), 1U);
    SQLCloseCursor(FStatement);
  }
  SQLFreeStmt(FStatement, SQL_UNBIND);
  ASSERT_EQ(SQLStatisticsW(FStatement, nullptr, 0, nullptr, 0, TWide("CUSTOMER"), SQL_NTS, SQL_INDEX_ALL,
                           SQL_ENSURE),
            SQL_SUCCESS);
  EXPECT_THAT(Rows(), Contains(AllOf(HasSubstr("|PK|"), HasSubstr("|_ID|"))));
}

TEST_F(CatalogueFiles, OtherQuestionsNeverShowTheRowsOfTheQueryBefore) {
  FServer.Play({.FFiles = {Numbers("(1)"), Numbers("(2)")}});
  Execute("select a");
  SQLCloseCursor(FStatement);
  EXPECT_EQ(SQLForeignKeysW(FStatement, nullptr, 0, nullptr, 0, TWide("T"), SQL_NTS, nullptr, 0, nullptr, 0,
                            nullptr, 0),
            SQL_SUCCESS);
  EXPECT_THAT(Rows(), IsEmpty());
  SQLCloseCursor(FStatement);

  EXPECT_EQ(SQLGetTypeInfoW(FStatement, SQL_BIGINT), SQL_SUCCESS);
  EXPECT_THAT(Columns(), SizeIs(19));
  EXPECT_THAT(Rows(), ElementsAre(StartsWith("BIGINT|-5|")));
  SQLCloseCursor(FStatement);
  EXPECT_EQ(SQLTablePrivilegesW(FStatement, nullptr, 0, nullptr, 0, TWide("T"), SQL_NTS), SQL_SUCCESS);
  EXPECT_THAT(Rows(), IsEmpty());
  SQLCloseCursor(FStatement);
}

class MockLink : public TDriverTest {
 protected:
  MockLink() {
    create_directory(FFolder / "db3");
    TSqliteDatabase(FFolder / "db3/CUSTOMER.db3", TSqliteMode::smCreate)
        .Execute(ResultFile("N integer, NAME character(9)", "(1, 'a'), (2, 'b')"));
    TSqliteDatabase(FFolder / "CUSTOMER_fields.db3", TSqliteMode::smCreate)
        .Execute("create table CUSTOMER (N integer)");
    current_path(FFolder.Path());
  }
  ~MockLink() override { current_path(FFolderBefore); }

  const fs::path FFolderBefore = fs::current_path();
  TTempFolder FFolder;
};

TEST_F(MockLink, ItsFilesFillTheSameBoundColumns) {
  Connect("DSN=Bank;Type=mock;fc=2;batch=2");
  SQLINTEGER number = 0;
  std::array<char, 10> name{};
  SQLBindCol(FStatement, 1, SQL_C_SLONG, &number, 0, nullptr);
  SQLBindCol(FStatement, 2, SQL_C_CHAR, name.data(), name.size(), nullptr);
  ASSERT_EQ(Execute("select * from CUSTOMER"), SQL_SUCCESS);
  std::string seen;
  while (SQLFetch(FStatement) == SQL_SUCCESS) seen += std::to_string(number) + name.data();
  EXPECT_EQ(seen, "1a2b1a2b1a2b1a2b");

  SQLCloseCursor(FStatement);
  SQLFreeStmt(FStatement, SQL_UNBIND);
  SQLColumnsW(FStatement, nullptr, 0, nullptr, 0, TWide("CUSTOMER"), SQL_NTS, nullptr, 0);
  EXPECT_THAT(Rows(), ElementsAre(HasSubstr("|CUSTOMER|N|")));
  EXPECT_THAT(FServer.TakeCalls(), IsEmpty());
}

TEST_F(MockLink, WaitsForItsBatchAndFailsForAMissingTable) {
  Connect("DSN=Bank;Type=mock;sleep=300");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Execute("select * from NOBODY where x = 1"), SQL_ERROR);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_THAT(Diagnostic(), HasSubstr("no such table"));
}

TEST_F(MockLink, CancelEndsAWaitThatTheServerWouldNot) {
  Connect("DSN=Bank;Type=mock;sleep=1000000");
  // Straight to the driver: the manager would drop the execution's record for a cancel that comes after it.
  SQLHSTMT own = FStatement;
  SQLGetInfoW(FConnection, SQL_DRIVER_HSTMT, &own, sizeof own, nullptr);
  auto execution = std::async(std::launch::async, [&] { return Execute("select * from CUSTOMER"); });
  while (execution.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    DRIVER(SQLCancel)(own);
  EXPECT_EQ(Outcome(execution.get()), "HY008");
}

}  // namespace
}  // namespace dravik::test
