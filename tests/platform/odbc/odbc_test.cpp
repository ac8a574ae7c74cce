#include <gmock/gmock.h>

#include <future>

#include "platform/ascii.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/statement.h"
#include "tests/support/error_of.h"
#include "tests/support/postgres/postgres.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using TTexts = std::vector<std::string>;

const std::string kForeign = "Zürich Ωμέγα 銀行 💶";

// Each row as its cells joined by "|".
TTexts ReadRows(TOdbcStatement& aStatement) {
  TTexts rows;
  while (aStatement.Next()) {
    TTexts cells;
    for (std::size_t i = 0; i < aStatement.Columns().size(); ++i) {
      cells.emplace_back(aStatement.IsNull(i) ? "NULL" : aStatement.Text(i));
    }
    rows.push_back(Join(cells, "|"));
  }
  return rows;
}

TTexts Query(TOdbcConnection& aConnection, std::string_view aSql,
             const std::vector<TOdbcParameter>& aParameters = {}) {
  TOdbcStatement statement(aConnection);
  statement.Execute(aSql, aParameters);
  return ReadRows(statement);
}

EOdbcError OdbcErrorOf(const std::function<void()>& aAction) {
  try {
    aAction();
  } catch (const EOdbcError& error) {
    return error;
  }
  return EOdbcError("no error", "00000");
}

class Odbc : public testing::TestWithParam<std::string> {
 protected:
  bool OnSqlite() const { return GetParam().starts_with("SQLite"); }

  std::string ConnectionString() {
    if (OnSqlite()) {
      return OdbcConnectionString({{"Driver", "SQLite3"},
                                   {"Database", FFolder / "bänk.db"},
                                   {"StepAPI", GetParam() == "SQLiteStepwise" ? "1" : "0"}});
    }
    const std::string text = FPostgres.emplace().ConnectionString();
    return GetParam() == "PostgreSQLNarrow" ? ReplaceAll(text, "psqlodbcw", "psqlodbca") : text;
  }

  TTempFolder FFolder;
  std::optional<TPostgres> FPostgres;
  TOdbcConnection FConnection{ConnectionString()};
};

INSTANTIATE_TEST_SUITE_P(Drivers, Odbc,
                         testing::Values("SQLite", "SQLiteStepwise", "PostgreSQL", "PostgreSQLNarrow"),
                         [](const auto& info) { return info.param; });

TEST_P(Odbc, ValuesArriveExactlyInBothDirections) {
  FConnection.Execute("create table t (n bigint, \"größe\" text)");
  Query(FConnection, "insert into t values (?, ?), (2, '" + kForeign + "'), (3, ?), (4, null)",
        {std::int64_t{1000123456789012}, kForeign + "'?", ""});

  TOdbcStatement rows(FConnection);
  rows.Execute("select n, \"größe\", length(\"größe\") from t order by n");
  EXPECT_EQ(rows.Columns().at(1).FName, "größe");
  EXPECT_THAT(ReadRows(rows), ElementsAre("2|" + kForeign + "|17", "3||0", "4|NULL|NULL",
                                          "1000123456789012|" + kForeign + "'?|19"));
  if (OnSqlite()) {
    EXPECT_THAT(FileNames(FFolder.Path()), Contains("bänk.db"));
  }

  // Sizes around the first piece, and far beyond it, with characters that straddle the pieces.
  FConnection.Execute(OnSqlite() ? "create table big (b blob, s text)"
                                 : "create table big (b bytea, s text)");
  for (const std::size_t size : {4094, 4095, 4096, 4097, 8191, 1'000'000}) {
    std::string bytes;
    while (bytes.size() < size) bytes += static_cast<char>(bytes.size() * 7);
    std::string text(std::min<std::size_t>(size, 4094), 'x');
    while (text.size() < size) text += size < 5000 ? "y" : "💶é";
    FConnection.Execute("delete from big");
    Query(FConnection,
          "insert into big values (" + (OnSqlite() ? "x'" : "'\\x" + std::string()) + ToHex(bytes) + "', ?)",
          {text});
    rows.Execute("select b, s, 7 from big");
    ASSERT_TRUE(rows.Next());
    EXPECT_TRUE(rows.Text(0) == bytes) << size;
    EXPECT_TRUE(rows.Text(1) == text) << size;
    EXPECT_EQ(rows.Text(2), "7");
    EXPECT_FALSE(rows.Next());
  }
}

TEST_P(Odbc, ReportsErrorsLimitsRowsAndKeepsTransactions) {
  const EOdbcError error = OdbcErrorOf([&] { FConnection.Execute("select * from \"fehlt_ü\""); });
  EXPECT_THAT(error.what(), HasSubstr("fehlt_ü"));
  EXPECT_EQ(error.SqlState(), OnSqlite() ? "HY000" : "42P01");
  EXPECT_FALSE(error.IsLinkError());

  FConnection.Execute("create table t (n integer primary key)");
  FConnection.Execute("delete from t");
  ASSERT_TRUE(FConnection.SupportsTransactions());
  FConnection.BeginTransaction();
  FConnection.Execute("insert into t values (9)");
  FConnection.Rollback();
  FConnection.BeginTransaction();
  FConnection.Execute("insert into t values (1), (2), (3)");
  FConnection.Commit();
  EXPECT_THAT(ErrorOf([&] { FConnection.Execute(std::string("delete from t\0 where n = 1", 26)); }),
              HasSubstr("NUL"));

  TOdbcStatement rows(FConnection);
  rows.SetMaxRows(2);
  rows.Execute("select n from t order by n desc");
  EXPECT_THAT(ReadRows(rows), ElementsAre("3", "2"));

  rows.SetMaxRows(0);
  rows.PrimaryKeys({}, {}, "t");
  EXPECT_THAT(ReadRows(rows), ElementsAre(HasSubstr("|t|n|1")));
}

TEST_P(Odbc, EveryCursorAndFetchSizeGivesTheSameRows) {
  FConnection.Execute("create table t (n integer primary key)");
  FConnection.Execute("insert into t values (1), (2), (3), (4), (5), (6), (7)");
  using enum TOdbcCursor;
  for (const TOdbcCursor cursor : {ocForwardOnly, ocKeyset, ocDynamic, ocStatic}) {
    for (const std::size_t fetchSize : {1, 2, 3, 7, 100}) {
      TOdbcStatement rows(FConnection);
      rows.SetCursor(cursor, fetchSize);
      rows.Execute("select n from t order by n");
      EXPECT_EQ(Join(ReadRows(rows), ""), "1234567") << static_cast<int>(cursor) << " by " << fetchSize;
    }
  }
}

TEST_P(Odbc, CancelEndsAStatementWheneverItComes) {
  const std::string endless =
      "with recursive r(n) as (select 1 union all select n from r) select count(*) from r";
  for (const int delay : {0, 0, 1, 5, 50}) {
    std::stop_source stop;
    TOdbcStatement statement(FConnection, stop.get_token());
    auto outcome = std::async(std::launch::async, [&] {
      return OdbcErrorOf([&] {
        statement.Execute(endless);
        ReadRows(statement);
      });
    });
    ASSERT_EQ(outcome.wait_for(std::chrono::milliseconds(delay)), std::future_status::timeout);
    stop.request_stop();
    EXPECT_TRUE(outcome.get().IsCancellation());
  }
  EXPECT_THAT(Query(FConnection, "select 1"), ElementsAre("1"));
}

TEST(OdbcOnPostgres, NoPasswordAddsAnAttribute) {
  const TPostgres server;
  server.Execute("create role teller login");
  for (const std::string password : {"a;Database=template1", "}};UID=dravik;{", "{x}", " pä=ss💶 "}) {
    server.Execute("alter role teller password " + QuotedStr(password));
    TOdbcConnection connection(server.ConnectionString("teller", password));
    EXPECT_THAT(Query(connection, "select current_user, current_database()"), ElementsAre("teller|postgres"));
  }
  EXPECT_THAT(ErrorOf([&] { TOdbcConnection(server.ConnectionString("teller", "wrong")); }),
              HasSubstr("password authentication failed"));
}

TEST(OdbcOnPostgres, BatchesMessagesTimeOutsAndLostLinks) {
  const TPostgres server;
  TOdbcConnection connection(server.ConnectionString());
  connection.SetIsolation(TOdbcIsolation::oiSerializable);
  EXPECT_THAT(Query(connection, "create table t (n int); show transaction_isolation"),
              ElementsAre("serializable"));
  {
    TOdbcStatement statement(connection);
    statement.Execute("do $$ begin raise notice 'Grüße'; end $$");
    EXPECT_THAT(statement.Messages(), ElementsAre(HasSubstr("Grüße")));
    statement.SetTimeout(std::chrono::seconds(1));
    EXPECT_THAT(ErrorOf([&] { statement.Execute("select pg_sleep(100)"); }), HasSubstr("timeout"));
  }
  EXPECT_FALSE(connection.IsDead());
  OdbcErrorOf([&] { connection.Execute("select pg_terminate_backend(pg_backend_pid())"); });
  EXPECT_TRUE(OdbcErrorOf([&] { connection.Execute("select 1"); }).IsLinkError());
  EXPECT_TRUE(connection.IsDead());
}

TEST(OdbcDriverManager, ListsWhatIsRegisteredAndNamesWhatIsNot) {
  const TTempFolder folder;
  folder.Write("odbcinst.ini", "[Lite]\nDriver=libsqlite3odbc.so\n");
  setenv("ODBCSYSINI", folder.Path().c_str(), 1);
  setenv("ODBCINI", folder.Write("user.ini", "[Ledger]\nDriver=Lite\n").c_str(), 1);

  // The driver manager remembers its folders, so a process that has used it keeps the machine's.
  EXPECT_THAT(OdbcDrivers(), Contains(testing::AnyOf("Lite", "SQLite3")));
  EXPECT_THAT(OdbcDataSources(), Contains(testing::Field(&TOdbcDataSource::FName, "Ledger")));
  EXPECT_EQ(OdbcErrorOf([] { TOdbcConnection("DSN=Nowhere"); }).SqlState(), "IM002");
}

}  // namespace
}  // namespace dravik::test
