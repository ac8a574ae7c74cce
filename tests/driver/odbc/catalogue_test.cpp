// The catalogue and the description of columns, as applications ask for them.

#include <array>
#include <functional>
#include <optional>

#include "platform/ascii.h"
#include "tests/driver/odbc/driver_test.h"
#include "tests/support/driver/described_columns.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A text argument, or a null pointer for nullptr.
class TArgument {
 public:
  TArgument(const char* aText) {  // NOLINT(google-explicit-constructor): stands for a text in the calls below
    if (aText) FText.emplace(aText);
  }
  SQLWCHAR* Get() { return FText ? static_cast<SQLWCHAR*>(*FText) : nullptr; }

 private:
  std::optional<TWide> FText;
};

SQLRETURN Tables(SQLHSTMT aStatement, TArgument aCatalog, TArgument aSchema, TArgument aTable,
                 TArgument aTypes) {
  return SQLTablesW(aStatement, aCatalog.Get(), SQL_NTS, aSchema.Get(), SQL_NTS, aTable.Get(), SQL_NTS,
                    aTypes.Get(), SQL_NTS);
}

SQLRETURN ColumnsOf(SQLHSTMT aStatement, TArgument aCatalog, TArgument aSchema, TArgument aTable,
                    TArgument aColumn) {
  return SQLColumnsW(aStatement, aCatalog.Get(), SQL_NTS, aSchema.Get(), SQL_NTS, aTable.Get(), SQL_NTS,
                     aColumn.Get(), SQL_NTS);
}

SQLRETURN StatisticsOf(SQLHSTMT aStatement, TArgument aCatalog, TArgument aSchema, TArgument aTable,
                       SQLUSMALLINT aUnique) {
  return SQLStatisticsW(aStatement, aCatalog.Get(), SQL_NTS, aSchema.Get(), SQL_NTS, aTable.Get(), SQL_NTS,
                        aUnique, SQL_QUICK);
}

// The server lists four tables and describes one of them; "FBNKXCUSTOMER" shows an underscore that was not
// escaped.
const std::string kCatalogue =
    "create table Data (TABLE_CAT varchar(255), TABLE_SCHEM varchar(255), TABLE_NAME varchar(255), "
    "TABLE_TYPE varchar(255), REMARKS varchar(255));"
    "insert into Data values ('', '', 'FBNK_CUSTOMER', 'TABLE', 'Kunden für alle'), "
    "('', '', 'FBNK_ACCOUNT', 'TABLE', 'Accounts'), ('', '', 'FBNK_CUSTOMER$HIS', 'TABLE', ''), "
    "('', '', 'FBNKXCUSTOMER', 'TABLE', '');"
    "create table FBNK_CUSTOMER (_ID integer, SHORT_NAME character(35), OPENED date, CHANGED datetime, "
    "CREDIT_LIMIT float, NOTE text);"
    "create unique index FBNK_CUSTOMER_ID on FBNK_CUSTOMER (_ID);"
    "create index BY_NAME on FBNK_CUSTOMER (SHORT_NAME, OPENED)";

class Catalogue : public TDriverTest {
 protected:
  void SetUp() override {
    Connect();
    FServer.Play({.FDescriptionFile = kCatalogue});
  }

  // The rows, each with the values of these columns (from 1) joined by "|".
  TTexts Picked(const std::vector<int>& aColumns) const {
    TTexts rows;
    for (const std::string& row : Rows()) {
      const std::vector<std::string_view> values = Split(row, '|');
      std::vector<std::string> picked;
      for (const int column : aColumns) picked.emplace_back(values.at(static_cast<std::size_t>(column - 1)));
      rows.push_back(Join(picked, "|"));
    }
    return rows;
  }
};

TEST_F(Catalogue, TheCallsThatApplicationsMake) {
  struct TCall {
    std::string FWhat;
    std::function<SQLRETURN(SQLHSTMT)> FCall;
    std::string FOutcome;
    std::vector<int> FPicked;
    TTexts FRows;
    TTexts FServerCalls;
    bool FMetadataId = false;
  };
  const TTexts allTables{"NULL|NULL|FBNKXCUSTOMER|TABLE|NULL", "NULL|NULL|FBNK_ACCOUNT|TABLE|Accounts",
                         "NULL|NULL|FBNK_CUSTOMER|TABLE|Kunden für alle",
                         "NULL|NULL|FBNK_CUSTOMER$HIS|TABLE|NULL"};
  const TTexts customerColumns{
      "FBNK_CUSTOMER|_ID|-5|BIGINT|19",         "FBNK_CUSTOMER|SHORT_NAME|-9|VARCHAR|35",
      "FBNK_CUSTOMER|OPENED|91|DATE|10",        "FBNK_CUSTOMER|CHANGED|93|TIMESTAMP|19",
      "FBNK_CUSTOMER|CREDIT_LIMIT|8|DOUBLE|15", "FBNK_CUSTOMER|NOTE|-10|TEXT|65536"};
  const std::vector<int> tableColumns{1, 2, 3, 4, 5};
  const std::vector<int> columnColumns{3, 4, 5, 6, 7};
  const TTexts list{"GetTableList , TABLE"};
  const TTexts fields{"GetTableFields FBNK_CUSTOMER"};
  const std::vector<TCall> calls{
      {"every table by pattern", [](SQLHSTMT s) { return Tables(s, nullptr, nullptr, "%", "TABLE"); }, "ok",
       tableColumns, allTables, list},
      {"null matches all", [](SQLHSTMT s) { return Tables(s, nullptr, nullptr, nullptr, nullptr); }, "ok",
       tableColumns, allTables, list},
      {"any schema of the unnamed catalog, a list of types",
       [](SQLHSTMT s) { return Tables(s, "", "%", "%", "'TABLE', 'VIEW'"); }, "ok", tableColumns, allTables,
       list},
      {"an escaped underscore, in any case",
       [](SQLHSTMT s) { return Tables(s, nullptr, nullptr, "fbnk\\_customer%", "table"); },
       "ok",
       {3},
       {"FBNK_CUSTOMER", "FBNK_CUSTOMER$HIS"},
       list},
      {"an underscore that is not escaped",
       [](SQLHSTMT s) { return Tables(s, nullptr, nullptr, "FBNK_CUSTOMER", nullptr); },
       "ok",
       {3},
       {"FBNKXCUSTOMER", "FBNK_CUSTOMER"},
       list},
      {"an empty pattern",
       [](SQLHSTMT s) { return Tables(s, nullptr, nullptr, "", nullptr); },
       "ok",
       {3},
       {},
       list},
      {"a schema that the source does not have",
       [](SQLHSTMT s) { return Tables(s, nullptr, "DBO", "%", nullptr); },
       "ok",
       {3},
       {},
       {}},
      {"views", [](SQLHSTMT s) { return Tables(s, nullptr, nullptr, "%", "VIEW"); }, "ok", {3}, {}, {}},
      {"the list of catalogs",
       [](SQLHSTMT s) { return Tables(s, "%", "", "", nullptr); },
       "ok",
       tableColumns,
       {},
       {}},
      {"the list of schemas",
       [](SQLHSTMT s) { return Tables(s, "", "%", "", nullptr); },
       "ok",
       tableColumns,
       {},
       {}},
      {"the list of table types",
       [](SQLHSTMT s) { return Tables(s, "", "", "", "%"); },
       "ok",
       tableColumns,
       {"NULL|NULL|NULL|TABLE|NULL"},
       {}},
      {"identifiers keep no wildcards",
       [](SQLHSTMT s) { return Tables(s, "", "", "fbnk_customer ", nullptr); },
       "ok",
       {3},
       {"FBNK_CUSTOMER"},
       {"GetTableList FBNK_CUSTOMER, TABLE"},
       true},
      {"a quoted identifier keeps its case",
       [](SQLHSTMT s) { return Tables(s, "", "", "\"fbnk_customer\"", nullptr); },
       "ok",
       {3},
       {},
       {"GetTableList fbnk_customer, TABLE"},
       true},
      {"an identifier may not be null",
       [](SQLHSTMT s) { return Tables(s, "", nullptr, "A", nullptr); },
       "HY009",
       {},
       {},
       {},
       true},
      {"a refused call is followed by a good one",
       [](SQLHSTMT s) { return Tables(s, nullptr, nullptr, "FBNK\\_ACCOUNT", nullptr); },
       "ok",
       {3},
       {"FBNK_ACCOUNT"},
       {"GetTableList FBNK_ACCOUNT, TABLE"}},
      {"the columns of the tables that a pattern matches",
       [](SQLHSTMT s) { return ColumnsOf(s, nullptr, nullptr, "FBNK_CUSTOMER", "%"); },
       "ok",
       columnColumns,
       customerColumns,
       {"GetTableList , TABLE", "GetTableFields FBNKXCUSTOMER", "GetTableFields FBNK_CUSTOMER"}},
      {"the columns of one table that a pattern matches",
       [](SQLHSTMT s) { return ColumnsOf(s, nullptr, nullptr, "fbnk\\_customer", "%n_m%"); },
       "ok",
       {4},
       {"SHORT_NAME"},
       fields},
      {"every column of one table",
       [](SQLHSTMT s) { return ColumnsOf(s, "", "", "FBNK\\_CUSTOMER", nullptr); }, "ok", columnColumns,
       customerColumns, fields},
      {"the columns of a table in a schema",
       [](SQLHSTMT s) { return ColumnsOf(s, nullptr, "DBO", "FBNK\\_CUSTOMER", nullptr); },
       "ok",
       {4},
       {},
       {}},
      {"the columns of an identifier",
       [](SQLHSTMT s) { return ColumnsOf(s, "", "", "fbnk_customer", "_ID"); },
       "ok",
       {4},
       {"_ID"},
       fields,
       true},
      {"the indexes of a table, the unique ones first",
       [](SQLHSTMT s) { return StatisticsOf(s, nullptr, nullptr, "fbnk_customer", SQL_INDEX_ALL); },
       "ok",
       {1, 2, 3, 4, 6, 7, 8, 9, 10},
       {"NULL|NULL|FBNK_CUSTOMER|0|FBNK_CUSTOMER_ID|3|1|_ID|A",
        "NULL|NULL|FBNK_CUSTOMER|1|BY_NAME|3|1|SHORT_NAME|A",
        "NULL|NULL|FBNK_CUSTOMER|1|BY_NAME|3|2|OPENED|A"},
       fields},
      {"the unique indexes of the unnamed schema's table",
       [](SQLHSTMT s) { return StatisticsOf(s, "", "", "FBNK_CUSTOMER", SQL_INDEX_UNIQUE); },
       "ok",
       {6, 9},
       {"FBNK_CUSTOMER_ID|_ID"},
       fields},
      {"the indexes of a table that the server does not describe",
       [](SQLHSTMT s) { return StatisticsOf(s, nullptr, nullptr, "NOPE", SQL_INDEX_ALL); },
       "ok",
       {6},
       {},
       {"GetTableFields NOPE"}},
      {"the indexes of a table in a schema",
       [](SQLHSTMT s) { return StatisticsOf(s, nullptr, "DBO", "FBNK_CUSTOMER", SQL_INDEX_ALL); },
       "ok",
       {6},
       {},
       {}},
      {"the indexes of no table",
       [](SQLHSTMT s) { return StatisticsOf(s, nullptr, nullptr, nullptr, SQL_INDEX_ALL); },
       "HY009",
       {},
       {},
       {}},
      {"the keys between tables",
       [](SQLHSTMT s) {
         return SQLForeignKeysW(s, nullptr, 0, nullptr, 0, TWide("FBNK_CUSTOMER"), SQL_NTS, nullptr, 0,
                                nullptr, 0, nullptr, 0);
       },
       "ok",
       {3},
       {},
       {}},
      {"the keys of no table",
       [](SQLHSTMT s) {
         return SQLForeignKeysW(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
       },
       "HY009",
       {},
       {},
       {}},
      {"the rights on columns",
       [](SQLHSTMT s) {
         return SQLColumnPrivilegesW(s, nullptr, 0, nullptr, 0, TWide("FBNK_CUSTOMER"), SQL_NTS, TWide("%"),
                                     SQL_NTS);
       },
       "ok",
       {3},
       {},
       {}},
      {"the rights on the columns of no table",
       [](SQLHSTMT s) { return SQLColumnPrivilegesW(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
       "HY009",
       {},
       {},
       {}},
      {"every type",
       [](SQLHSTMT s) { return SQLGetTypeInfoW(s, SQL_ALL_TYPES); },
       "ok",
       {1, 2, 3},
       {"TEXT|-10|65536", "VARCHAR|-9|16384", "BIGINT|-5|19", "DOUBLE|8|15", "DATE|91|10", "TIMESTAMP|93|19"},
       {}},
      {"one type",
       [](SQLHSTMT s) { return SQLGetTypeInfoW(s, SQL_TYPE_TIMESTAMP); },
       "ok",
       {1, 2, 17},
       {"TIMESTAMP|93|3"},
       {}},
      {"a type that no column has",
       [](SQLHSTMT s) { return SQLGetTypeInfoW(s, SQL_INTEGER); },
       "ok",
       {1},
       {},
       {}},
  };
  // The escape that the patterns above use.
  std::array<SQLWCHAR, 4> escape{};
  SQLGetInfoW(FConnection, SQL_SEARCH_PATTERN_ESCAPE, escape.data(), sizeof escape, nullptr);
  ASSERT_EQ(escape[0], '\\');
  for (const TCall& call : calls) {
    SCOPED_TRACE(call.FWhat);
    ASSERT_EQ(SQLSetStmtAttrW(FStatement, SQL_ATTR_METADATA_ID, Attribute(call.FMetadataId), 0), SQL_SUCCESS);
    SQLFreeStmt(FStatement, SQL_CLOSE);
    const SQLRETURN result = call.FCall(FStatement);
    EXPECT_EQ(Outcome(result), call.FOutcome);
    if (result == SQL_SUCCESS) {
      EXPECT_EQ(Diagnostic(), "no record");
      EXPECT_EQ(Picked(call.FPicked), call.FRows);
    }
    EXPECT_EQ(FServer.TakeCalls(), call.FServerCalls);
  }
}

// A failure of the server or of its host has a state that applications know.
TEST_F(Catalogue, AFailureOfTheServerIsAGeneralError) {
  for (const std::string method : {"GetTableList", "GetTableFields"}) {
    FServer.Play({.FSilentIn = method, .FSilenceFails = true});
    FServer.Release();
    const SQLRETURN result = method == "GetTableList"
                                 ? Tables(FStatement, nullptr, nullptr, "%", nullptr)
                                 : ColumnsOf(FStatement, nullptr, nullptr, "FBNK\\_CUSTOMER", "%");
    EXPECT_EQ(result, SQL_ERROR) << method;
    EXPECT_THAT(Diagnostic(), testing::StartsWith("HY000 ")) << method;
  }
}

// Whether it was prepared or executed, and whichever call describes it.
TEST_F(Catalogue, AStatementTakesTheConnectionsWayOfNaming) {
  ASSERT_EQ(SQLSetConnectAttrW(FConnection, SQL_ATTR_METADATA_ID, Attribute(SQL_TRUE), 0), SQL_SUCCESS);
  const SQLHSTMT statement = NewStatement();
  SQLULEN metadataId = SQL_FALSE;
  SQLGetStmtAttrW(statement, SQL_ATTR_METADATA_ID, &metadataId, 0, nullptr);
  EXPECT_EQ(metadataId, SQL_TRUE);
  EXPECT_EQ(Tables(statement, nullptr, nullptr, "%", nullptr), SQL_ERROR);
  EXPECT_THAT(Diagnostic(SQL_HANDLE_STMT, statement), testing::StartsWith("HY009"));
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

TEST_F(Catalogue, EachColumnHasOneDescription) {
  const std::string columns =
      "_ID integer, SHORT_NAME character(35), OPENED date, CHANGED datetime, CREDIT_LIMIT float, NOTE text";
  const TTexts expected{"_ID -5 19 0 1 10 BIGINT",         "SHORT_NAME -9 35 0 1 0 VARCHAR",
                        "OPENED 91 10 0 1 0 DATE",         "CHANGED 93 19 0 1 0 TIMESTAMP",
                        "CREDIT_LIMIT 8 15 0 1 10 DOUBLE", "NOTE -10 65536 0 1 0 TEXT"};
  FServer.Play(
      {.FFiles = {ResultFile(columns,
                             "(1000123456789012, 'Константинопольская Торговая Палата', '2024-02-29', "
                             "'2024-02-29T23:59:00', 12.5, 'n'), (2, null, null, null, null, null)")},
       .FDescriptionFile = ResultFile(columns) + "; create table T (" + columns + ")"});
  EXPECT_EQ(CataloguedColumns(FStatement, "T"), expected);
  // Room for the longest UTF-8 and UTF-16 form of a text of its size in characters.
  EXPECT_THAT(CataloguedLengths(FStatement, "T"),
              ElementsAre("_ID 19 8 0", "SHORT_NAME 35 140 140", "OPENED 10 6 0", "CHANGED 19 16 0",
                          "CREDIT_LIMIT 15 8 0", "NOTE 65536 262144 262144"));

  ASSERT_EQ(SQLPrepareW(FStatement, TWide("select * from T"), SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(DescribedColumns(FStatement), expected);
  EXPECT_THAT(DescribedLengths(FStatement),
              ElementsAre("_ID 19 20 8", "SHORT_NAME 35 140 140", "OPENED 10 10 6", "CHANGED 19 19 16",
                          "CREDIT_LIMIT 15 24 8", "NOTE 65536 262144 262144"));
  EXPECT_THAT(Disagreements(FStatement, FConnection), IsEmpty());
  ASSERT_EQ(SQLExecute(FStatement), SQL_SUCCESS);
  EXPECT_EQ(DescribedColumns(FStatement), expected);
  EXPECT_THAT(Disagreements(FStatement, FConnection), IsEmpty());

  EXPECT_THAT(ReadAsDescribed(FStatement, "select * from T"),
              ElementsAre("1000123456789012|Константинопольская Торговая Палата|2024-02-29|"
                          "2024-02-29 23:59:00.0|12.5|n",
                          "2|NULL|NULL|NULL|NULL|NULL"));

  // Narrow text in a buffer of the display size and its end, as many applications bind it.
  ASSERT_EQ(SQLExecDirectW(FStatement, TWide("select * from T"), SQL_NTS), SQL_SUCCESS);
  SQLLEN display = 0;
  SQLColAttributeW(FStatement, 2, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
  std::vector<char> narrow(static_cast<std::size_t>(display + 1));
  SQLLEN length = 0;
  SQLBindCol(FStatement, 2, SQL_C_CHAR, narrow.data(), std::ssize(narrow), &length);
  EXPECT_EQ(SQLFetch(FStatement), SQL_SUCCESS);
  EXPECT_EQ(std::string(narrow.data()), "Константинопольская Торговая Палата");
  EXPECT_EQ(length, 68);
}

TEST_F(Catalogue, TheRowDescriptorsFollowTheResultAndTheBindings) {
  SQLHDESC imp = nullptr;
  SQLHDESC app = nullptr;
  SQLGetStmtAttrW(FStatement, SQL_ATTR_IMP_ROW_DESC, &imp, 0, nullptr);
  SQLGetStmtAttrW(FStatement, SQL_ATTR_APP_ROW_DESC, &app, 0, nullptr);
  const auto count = [](SQLHDESC aDescriptor) {
    SQLSMALLINT number = -1;
    SQLGetDescFieldW(aDescriptor, 0, SQL_DESC_COUNT, &number, 0, nullptr);
    return number;
  };
  Query("N integer, NAME character(9)", "(1, 'a')");
  EXPECT_EQ(count(imp), 2);

  std::array<char, 10> name{};
  SQLLEN length = 0;
  SQLBindCol(FStatement, 2, SQL_C_CHAR, name.data(), name.size(), &length);
  EXPECT_EQ(count(app), 2);
  SQLSMALLINT type = 0;
  SQLPOINTER data = nullptr;
  SQLLEN* indicator = nullptr;
  SQLGetDescFieldW(app, 2, SQL_DESC_CONCISE_TYPE, &type, 0, nullptr);
  SQLGetDescFieldW(app, 2, SQL_DESC_DATA_PTR, &data, 0, nullptr);
  SQLGetDescFieldW(app, 2, SQL_DESC_INDICATOR_PTR, &indicator, 0, nullptr);
  EXPECT_EQ(type, SQL_C_CHAR);
  EXPECT_EQ(data, name.data());
  EXPECT_EQ(indicator, &length);

  // Beyond the last record there is nothing; the rest is refused, and the application may change nothing.
  EXPECT_EQ(SQLGetDescFieldW(imp, 3, SQL_DESC_TYPE, &type, 0, nullptr), SQL_NO_DATA);
  const auto outcome = [](SQLRETURN aResult, SQLHDESC aDescriptor) {
    return aResult == SQL_ERROR ? Diagnostic(SQL_HANDLE_DESC, aDescriptor).substr(0, 5)
                                : std::to_string(aResult);
  };
  EXPECT_EQ(outcome(SQLGetDescFieldW(imp, 1, SQL_DESC_DATA_PTR, &data, 0, nullptr), imp), "HY091");
  EXPECT_EQ(outcome(SQLGetDescFieldW(app, 1, SQL_DESC_PRECISION, &type, 0, nullptr), app), "HYC00");
  // The driver lacks the functions that change descriptors.
  EXPECT_EQ(outcome(SQLSetDescFieldW(imp, 1, SQL_DESC_TYPE, Attribute(SQL_CHAR), 0), imp), "IM001");
  EXPECT_EQ(outcome(SQLSetDescFieldW(app, 1, SQL_DESC_TYPE, Attribute(SQL_C_CHAR), 0), app), "IM001");
  EXPECT_EQ(outcome(SQLCopyDesc(imp, app), app), "IM001");
  EXPECT_EQ(SQLGetDescFieldW(imp, 1, SQL_DESC_TYPE, &type, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(Diagnostic(SQL_HANDLE_DESC, imp), "no record");

  std::array<SQLWCHAR, 4> typeName{};
  SQLINTEGER typeNameLength = 0;
  EXPECT_EQ(SQLGetDescFieldW(imp, 1, SQL_DESC_TYPE_NAME, typeName.data(), 8, &typeNameLength),
            SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(Diagnostic(SQL_HANDLE_DESC, imp).substr(0, 5), "01004");
  EXPECT_EQ(typeName[2], 'G');
  EXPECT_EQ(typeName[3], 0);
  EXPECT_EQ(typeNameLength, 12);
}

}  // namespace
}  // namespace dravik::test
