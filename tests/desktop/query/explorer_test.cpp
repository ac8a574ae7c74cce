#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <atomic>
#include <future>

#include "desktop/controls/combo_edit.h"
#include "platform/odbc/connection.h"
#include "platform/thread.h"
#include "tests/desktop/query/results.h"
#include "tests/desktop/query/row_scout.h"
#include "tests/support/error_of.h"
#include "tests/support/postgres/postgres.h"

namespace dravik::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// What the stand-in connections of one test share.
struct TServerState {
  std::string FVersion = "15.0.2000.5";
  std::atomic<bool> FHangs = false;
  std::atomic<int> FOpened = 0;
  std::atomic<int> FOpen = 0;
  std::vector<std::string> FStatements;
};

// Answers the statements that the class "SQL Server" sends.
class TSqlServerStandIn final : public IDataConnection {
 public:
  explicit TSqlServerStandIn(TServerState& aState) : FState(aState) {
    ++FState.FOpened;
    ++FState.FOpen;
  }
  ~TSqlServerStandIn() override { --FState.FOpen; }

  static TConnector Connector(TServerState& aState) {
    return [&aState](const TConnectOptions&) { return std::make_unique<TSqlServerStandIn>(aState); };
  }

  TCommandResult Execute(std::string_view aSql, const TCommandOptions&,
                         const std::stop_token& aStop) override {
    if (FState.FHangs && !SleepUnlessStopped(aStop, std::chrono::hours(1))) throw Exception("Cancelled.");
    FState.FStatements.emplace_back(aSql);
    if (ContainsText(aSql, "productversion")) return Rows({{FState.FVersion}});
    if (ContainsText(aSql, "sys.databases")) return Rows({{"master"}, {"T\"24"}});
    if (ContainsText(aSql, "sys.synonyms")) {
      return Rows({{"dbo", "U ", "O'Hara", {}},
                   {"dbo", "P ", "post", {}},
                   {"dbo", "SN", "alias", "[dbo].[x]"},
                   {"dbo", "S ", "base", {}},
                   {"dummy", "V ", "v", {}},
                   {{}, "??", "odd", {}}});
    }
    return Rows({{"XMLRECORD", "2", "varchar", {}, "-1", "-1", "0", "0", "1"},
                 {"RECID", "1", "varchar", {}, "50", "50", "0", "0", "0"},
                 {"N", "3", "int", {}, "10", "4", "10", "0", "1"}});
  }

  std::vector<TProviderType> ProviderTypes(const std::stop_token&) override {
    return {{"varchar", 200, "max length"}, {"int", 3}};
  }

  bool IsDead() const override { return false; }
  bool SupportsTransactions() const override { return false; }
  void BeginTransaction() override { Unexpected(); }
  void Commit() override { Unexpected(); }
  void Rollback() override { Unexpected(); }
  std::vector<std::string> Catalogs(const std::stop_token&) override { Unexpected(); }
  std::vector<TObjectRow> Tables(const std::optional<std::string>&, const std::stop_token&) override {
    Unexpected();
  }
  std::vector<TObjectRow> Procedures(const std::optional<std::string>&, const std::stop_token&) override {
    Unexpected();
  }
  std::vector<TColumnRow> Columns(const TObjectName&, const std::stop_token&) override { Unexpected(); }
  std::vector<TIndexRow> Indexes(const TObjectName&, const std::stop_token&) override { Unexpected(); }
  std::vector<TParameterRow> Parameters(const TObjectName&, const std::stop_token&) override { Unexpected(); }

 private:
  [[noreturn]] static void Unexpected() { throw Exception("The stand-in has no answer to this call."); }
  static TCommandResult Rows(const std::vector<std::vector<TCell>>& aRows) {
    return {MakeResult(std::vector<TResultField>(aRows[0].size()), aRows)};
  }

  TServerState& FState;
};

const TDatabaseSettings kSqlServer{.FName = "MS", .FDatabaseClass = "SQL Server"};

TEST_F(RowScout, BrowsesSqliteDownToFieldsAndIndexes) {
  TOdbcConnection setUp(SqliteDatabase());
  setUp.Execute("create table F_CUST (id varchar(20) primary key, balance double, opened date)");
  setUp.Execute("create table FXCUST (other integer)");
  setUp.Execute("create index by_day on F_CUST (opened, balance)");
  setUp.Execute("create view rich as select id from F_CUST");
  Start();
  Register("Bank", SqliteDatabase());

  EXPECT_THAT(Browse("Bank"), ElementsAre("Tables: 2 items", "Views: 1 items"));
  EXPECT_THAT(Browse("Bank/Tables/F_CUST/Fields"),
              ElementsAre("id: varchar(20)", "balance: double", "opened: date"));
  EXPECT_THAT(Browse("Bank/Tables/F_CUST/Indexes"),
              testing::UnorderedElementsAre("by_day", "sqlite_autoindex_F_CUST_1: Unique"));
  EXPECT_THAT(Browse("Bank/Tables/F_CUST"), ElementsAre("Fields: 3 items", "Indexes: 2 items"));
  EXPECT_THAT(Browse("Bank/Tables/F_CUST/Indexes/by_day"), ElementsAre(testing::_, testing::_));

  const auto filter = [this](const QString& pattern) {
    Expand("Bank/Tables");
    Press(Qt::Key_F2);
    Type(pattern + "\n");
    return Browse("Bank/Tables");
  };
  EXPECT_THAT(filter("^F_"), ElementsAre("F_CUST"));
  EXPECT_EQ(Explorer().currentIndex().data(Qt::ToolTipRole).toString(), "Filter: ^F_");
  EXPECT_THAT(Browse("Bank"), Contains("Tables: 1 items"));
  EXPECT_THAT(filter("("), IsEmpty());
  Press(Qt::Key_Delete);
  EXPECT_THAT(Browse("Bank"), Contains("Tables: 2 items"));

  Type("*");
  EXPECT_TRUE(Explorer().ShowSearchBar());
  EXPECT_FALSE(Explorer().isExpanded(Explorer().model()->index(1, 0, Expand("Bank/Tables"))));
  Press(Qt::Key_Escape);

  Type("bala");
  EXPECT_EQ(Explorer().currentIndex().data().toString(), "balance");
  EXPECT_THAT(FDialogs.Messages(), IsEmpty());
}

TEST_F(RowScout, BrowsesPostgresDownToIndexesAndParameters) {
  const TPostgres server;
  server.Execute(R"(create schema t24;
      create table t24.account (id bigint primary key, name varchar(50), amount numeric(15,2), extra jsonb);
      create unique index by_name on t24.account (name desc);
      create function t24.post(in ref varchar, inout total numeric, out ok int) as 'select total, 1' language sql)");
  Start();
  Register("PG", "Provider=MSDASQL.1;Extended Properties=" + QuotedStr(server.ConnectionString(), '"'));

  EXPECT_THAT(Browse("PG/postgres/t24"), ElementsAre("Functions: 1 items", "Tables: 1 items"));
  EXPECT_THAT(Browse("PG/postgres/t24/Tables/account/Fields"),
              ElementsAre("id: int8", "name: varchar (50)", "amount: numeric (15,2)", testing::_));
  EXPECT_THAT(Browse("PG/postgres/t24/Tables/account/Indexes/by_name"), ElementsAre("name: Descending"));
  const auto imageOf = [this](const QString& path) {
    return static_cast<TExplorerNode*>(Expand("PG/postgres/t24/" + path).internalPointer())
        ->FObj->ImageIndex();
  };
  EXPECT_EQ(imageOf("Tables/account/Indexes/account_pkey"), iiIndexPrimary);
  EXPECT_NE(imageOf("Tables/account/Indexes/by_name"), iiIndexPrimary);
  EXPECT_EQ(imageOf("Tables/account/Fields/extra"), iiField);  // not a listed name, but a listed data type
  EXPECT_EQ(imageOf("Functions/post/ref"), iiParamIn);
  EXPECT_EQ(imageOf("Functions/post/total"), iiParamInOut);
  EXPECT_EQ(imageOf("Functions/post/ok"), iiParamOut);
}

TEST_F(RowScout, ReadsSqlServerFromItsOwnViews) {
  TServerState server;
  Start(TSqlServerStandIn::Connector(server));
  FDatabases->Add(kSqlServer);

  EXPECT_THAT(Browse("MS/T\"24"), ElementsAre("<Default Schema>", "dbo", "dummy"));
  EXPECT_EQ(Expand("MS").siblingAtColumn(1).data().toString(), "15.0.2000.5");
  EXPECT_THAT(Browse("MS/T\"24/<Default Schema>"), ElementsAre(": 1 items"));
  EXPECT_THAT(Browse("MS/T\"24/dbo"),
              ElementsAre("Stored Procedures (SQL): 1 items", "Synonyms: 1 items", "Tables: 2 items"));
  EXPECT_EQ(Expand("MS/T\"24/dbo/Synonyms/alias").siblingAtColumn(2).data().toString(), "[dbo].[x]");
  EXPECT_THAT(Browse("MS/T\"24/dbo/Tables/O'Hara/Fields"),
              ElementsAre("RECID: varchar (50)", "XMLRECORD: varchar (max)", "N: int"));
  ASSERT_EQ(server.FStatements.size(), 4U);
  EXPECT_THAT(server.FStatements[2], StartsWith("use \"T\"\"24\"\nselect schema_name(obj.schema_id)"));
  EXPECT_THAT(server.FStatements[3], testing::EndsWith("= 'dbo'\nand t.name = 'O''Hara'"));

  server.FVersion = "8.00.2039";
  FDatabases->Add({.FName = "Old", .FDatabaseClass = "SQL Server"});
  EXPECT_THAT(Browse("Old"), IsEmpty());
  const auto errorOfFields = [](const TQXADODatabase& database) {
    return ErrorOf([&] { TCatalogLoader(database, {}, [](std::string_view) {}).LoadFields({}); });
  };
  EXPECT_EQ(errorOfFields(*FDatabases->GetDatabaseByName("Old")),
            "Exception: SQL Server version 8 not supported");
  EXPECT_EQ(errorOfFields({{.FDatabaseClass = ""}, {}}), "Exception: Invalid Database Class");
  Quit();
}

TEST_F(RowScout, ShowsALoadersProgressAndStopsItWithItsDatabase) {
  TServerState server{.FHangs = true};
  Start(TSqlServerStandIn::Connector(server));
  const auto startLoading = [this](const QString& name) {
    FDatabases->Add({.FName = name.toStdString(), .FDatabaseClass = "SQL Server"});
    Explorer().setFocus();
    Press(Qt::Key_Right);
    return PumpUntil(
        [this] { return Explorer().currentIndex().siblingAtColumn(1).data() == "Loading catalogs..."; });
  };
  FDatabases->Add({"a"});
  FDatabases->Add({"C"});
  ASSERT_TRUE(startLoading("B"));
  FDialogs.Answer("Yes");
  Press(Qt::Key_Delete);
  EXPECT_TRUE(PumpUntil([&] { return Explorer().IsIdle() && server.FOpen == 0; }));
  EXPECT_THAT(FDialogs.Messages(), ElementsAre("Do you really want to delete <B>?"));
  EXPECT_THAT(RowTexts(Explorer()), ElementsAre("a", "C"));
  EXPECT_EQ(Explorer().FocusedDatabase()->FName, "C");

  ASSERT_TRUE(startLoading("D"));
  Quit();
  EXPECT_EQ(server.FOpen, 0);
}

TEST_F(RowScout, LetsAnUnreachableDatabaseBeMendedAndTriedAgain) {
  TOdbcConnection(SqliteDatabase()).Execute("create table t (n integer)");
  Start();
  Register("Bank", "DSN=Nowhere;PWD={se;cret}");
  EXPECT_THAT(Browse("Bank"), IsEmpty());
  EXPECT_THAT(FDialogs.NextMessage().toStdString(), HasSubstr("Data source name not found"));

  FDialogs.Handle([&](QWidget& dialog) {
    auto& text = Child<TQXComboEdit>(dialog);
    EXPECT_EQ(text.text(), "DSN=Nowhere;PWD=********");
    FDialogs.Handle([&](QWidget& link) {
      ClickButton(link, "Driver:");
      link.findChildren<QComboBox*>().last()->setCurrentText("SQLite3");
      Retype(*link.findChildren<QLineEdit*>().last(), "Database=wrong/place");
      ClickButton(link, "OK");
    });
    ClickButton(text, "...");
    auto& rows = Child<QTreeWidget>(dialog);
    ClickRow(rows, rows.model()->index(1, 1));
    Type(QString::fromStdString(FFolder / "bank.db") + "\n");

    ClickButton(dialog, "Shared connection");
    ClickButton(dialog, "Keep connection alive");
    ClickButton(dialog, "OK");
  });
  ShowActive(*FWindow);
  Press(Qt::Key_F4);
  const TDatabaseSettings saved = TDatabaseStore().Load().at(0);
  EXPECT_EQ(saved.FConnect.FConnectionString, SqliteDatabase() + ";PWD={se;cret}");
  EXPECT_FALSE(saved.FKeepConnectionAlive || saved.FSharedConnection);
  EXPECT_THAT(Browse("Bank/Tables"), ElementsAre("t"));

  // Nothing of the old database may be shown, or used, under the new settings.
  TDatabaseSettings moved = saved;
  moved.FConnect.FConnectionString = SqliteDatabase("empty.db");
  FDatabases->Modify(Explorer().FocusedDatabase(), moved);
  EXPECT_THAT(Browse("Bank"), IsEmpty());
}

TEST(ConnectionList, KeepsSharesOrClosesAsTheDatabaseSays) {
  const struct {
    bool FKeep, FShared;
    int FOpened, FOpen;
  } cases[] = {{true, false, 2, 2}, {true, true, 1, 1}, {false, false, 3, 0}};
  for (const auto& [keep, shared, opened, open] : cases) {
    TServerState server;
    TQXDBConnectionList list({.FKeepConnectionAlive = keep, .FSharedConnection = shared},
                             TSqlServerStandIn::Connector(server));
    for (const int id : {0, 7, 0}) list.WithConnection(id, {}, [](IDataConnection&) {});
    EXPECT_EQ(server.FOpened, opened);
    EXPECT_EQ(server.FOpen, open);
  }
}

TEST(ConnectionList, LendsAConnectionToOneThreadAtATime) {
  TServerState server;
  TQXDBConnectionList list({.FSharedConnection = true}, TSqlServerStandIn::Connector(server));
  list.WithConnection(1, {}, [&](IDataConnection&) {
    std::stop_source stop;
    auto other = std::async(std::launch::async, [&] {
      return ErrorOf([&] { list.WithConnection(2, stop.get_token(), [](IDataConnection&) {}); });
    });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    stop.request_stop();
    EXPECT_THAT(other.get(), HasSubstr("cancelled"));
  });
}

TEST(MetaTypes, NameTheTypesThatADriverLeavesUnnamed) {
  const TMetaTypes types({{.FTypeName = "NAME", .FDataType = 200},
                          {.FTypeName = "VARCHAR() FOR BIT", .FDataType = 200, .FCreateParams = "length"},
                          {.FTypeName = "LABEL", .FDataType = 200},
                          {.FTypeName = "INT", .FDataType = 3, .FBestMatch = true, .FIsFixedLength = true},
                          {.FTypeName = "SERIAL", .FDataType = 3, .FCreateParams = "start"}});
  const std::pair<TColumnRow, std::string> cases[] = {
      {{.FDataType = 200, .FSize = {.FLength = 8}}, "VARCHAR(8) FOR BIT"},
      {{.FDataType = 3, .FIsFixedLength = true, .FSize = {.FPrecision = 10}}, "INT"},
      {{.FDataType = 3}, "SERIAL"},
      {{.FDataType = 131, .FSize = {.FPrecision = 9, .FScale = 2}}, "NUMERIC (9,2)"},
      {{.FDataType = 200, .FIsLong = true, .FSize = {1, 2147483647}}, "VARCHAR (max)"}};
  for (const auto& [column, details] : cases) {
    EXPECT_EQ(types.TypeDetails(types.ResolveColumnType(column), column.FSize), details);
  }
}

TEST(MetaTypes, KnowATypeByItsDataTypeWhateverNameTheDriverGives) {
  const TMetaTypes types({{.FTypeName = "VARCHAR", .FDataType = 202, .FCreateParams = "max length"},
                          {.FTypeName = "TIMESTAMP", .FDataType = 135},
                          {.FTypeName = "GEOMETRY", .FDataType = 204}});
  const std::pair<TColumnRow, TResolvedType> cases[] = {
      {{.FTypeName = "character(60)", .FDataType = 202}, {"character(60)", true}},
      {{.FTypeName = "timestamp with time zone", .FDataType = 135}, {"timestamp with time zone", true}},
      {{.FTypeName = "geometry(point)", .FDataType = 128}, {"geometry(point)", true}},
      {{.FTypeName = "hstore", .FDataType = 132}, {"hstore", false}},
      {{.FDataType = 202}, {"VARCHAR", true}},
      {{.FDataType = 132}, {"USERDEFINED", false}}};
  for (const auto& [column, type] : cases)
    EXPECT_EQ(types.ResolveColumnType(column), type) << column.FTypeName;
}

}  // namespace
}  // namespace dravik::test
