#include <gmock/gmock.h>

#include <future>

#include "platform/thread.h"
#include "samples/record_builder.h"
#include "server/providers/oracle/packed_batch.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/relational/procedures.h"
#include "tests/support/relational/relational_bank.h"

namespace dravik::test {
namespace {

using namespace std::string_literals;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

constexpr const char* kAccounts = "select _ID, CURRENCY from FBNK_ACCOUNT";

TRows AccountsOf(const TRelationalBank& aBank) {
  const samples::TTable& table = aBank.Table("FBNK.ACCOUNT");
  TRows rows;
  for (const samples::TRecord& record : table.FRecords)
    rows.push_back({record.FId, table.Text(record, "CURRENCY")});
  return rows;
}

std::vector<std::size_t> BatchSizes(TStandInDatabase& aDatabase) {
  std::vector<std::size_t> sizes;
  for (const auto& statement : aDatabase.Statements("recid in (")) {
    sizes.push_back(Split(statement.FSql.substr(statement.FSql.find(" in (")), ',').size());
  }
  return sizes;
}

class DirectProviderTest : public testing::TestWithParam<TDialect> {
 protected:
  static TRelationalBankOptions WithAccounts(int aCount) {
    return {.FSchema = {.FDialect = GetParam()}, .FBank = {.FAccounts = aCount}};
  }
};

INSTANTIATE_TEST_SUITE_P(, DirectProviderTest, testing::Values(TDialect::dOracle, TDialect::dSqlServer),
                         [](const auto& test) {
                           return test.param == TDialect::dOracle ? "Oracle" : "SqlServer";
                         });

TEST_P(DirectProviderTest, TenThousandRecordsTakeAHundredReadsOnFewConnections) {
  TRelationalBank bank(WithAccounts(10'000));
  EXPECT_EQ(bank.Engine().Rows(kAccounts, "spu=4"), AccountsOf(bank));
  EXPECT_THAT(BatchSizes(bank.Database()).size(), AllOf(testing::Ge(100U), testing::Le(104U)));
  EXPECT_LE(bank.Database().ConnectionsOpened(), 4 + 1);

  bank.Engine().Engine().SPUPool().SetCount(0);
  EXPECT_LE(bank.Database().ConnectionsOpen(), 1) << "those of the pool's threads end with them";
}

TEST_P(DirectProviderTest, RecordsDeletedSinceTheSelectionAreDroppedAndNotAskedForAgain) {
  TRelationalBank bank(WithAccounts(250));
  TRows expected = AccountsOf(bank);
  bank.Database().BeforeStatement("recid in (", [&, last = expected[89][0]](auto&) {
    bank.Database().Run(fmt::format("delete from T24.FBNK_ACCOUNT where RECID <= '{}'", last));
  });
  expected.erase(expected.begin(), expected.begin() + 90);
  EXPECT_EQ(bank.Engine().Rows(kAccounts, "spu=1"), expected);
  EXPECT_THAT(BatchSizes(bank.Database()), ElementsAre(100, 100, 50));
}

TEST_P(DirectProviderTest, OddIdsAndLargeRecordsAreReadLikeAnyOther) {
  TRelationalBank bank(WithAccounts(0));
  const std::string longId(1500, 'x');
  TRows expected;
  for (const std::string& id : {"O'Brien"s, "a') or ('1' = '1"s, longId + "1", longId + "2", "Ольга"s}) {
    bank.Database().AddRecord("FBNK_ACCOUNT",
                              samples::MakeRecord(id, {"", "", std::string(5000, 't'), "CHF"}));
    expected.push_back({"CHF"});
  }
  EXPECT_EQ(bank.Engine().Rows("select CURRENCY from FBNK_ACCOUNT order by _ID", "spu=1"), expected);
  EXPECT_THAT(BatchSizes(bank.Database()), ElementsAre(4, 1)) << "a batch ends once its ids pass 3000 bytes";
  EXPECT_EQ(bank.Database().Statements("N'Ольга'").size(), GetParam() == TDialect::dSqlServer ? 1U : 0U);
  EXPECT_EQ(bank.Provider()->GetRecord("FBNK.ACCOUNT", "O'Brien")->GetField(2).FText.size(), 5000U);
}

TEST_P(DirectProviderTest, TheIdAloneNeedsNoRecord) {
  TRelationalBank bank(WithAccounts(150));
  TRows expected = AccountsOf(bank);
  for (TRow& row : expected) row.pop_back();
  EXPECT_EQ(bank.Engine().Rows("select _ID from FBNK_ACCOUNT"), expected);
  EXPECT_THAT(BatchSizes(bank.Database()), IsEmpty());
}

TEST_P(DirectProviderTest, EveryRecordTypeCanBeReadOneByOneAndWhole) {
  for (const char* type : {"XML", "X", "BLOB", "B", "C"}) {
    SCOPED_TRACE(type);
    TRelationalBank bank({.FSchema = {GetParam(), TCatalogue::cStubFiles, "X", type}});
    const samples::TTable& table = bank.Table("FBNK.CUSTOMER.ACCOUNT");
    const auto provider = bank.Provider();
    const TT24Records records = provider->GetRecords(table.FName);
    ASSERT_EQ(records.Count(), std::ssize(table.FRecords));
    for (const TT24RecordPtr& record : records) {
      const samples::TRecord& stored = *table.Find(record->GetId());
      EXPECT_EQ(record->GetField(0).Count(), std::ssize(table.Values(stored, "ACCOUNT.NUMBER")));
      EXPECT_EQ(provider->GetRecord(table.FName, stored.FId)->GetField(0).FText,
                table.Text(stored, "ACCOUNT.NUMBER"));
    }
    EXPECT_EQ(provider->GetRecord(table.FName, "none"), nullptr);
  }
}

TEST_P(DirectProviderTest, ANameFromTheCatalogueCannotWriteSql) {
  TRelationalBank bank({.FSchema = {GetParam(), TCatalogue::cStubFiles}});
  bank.Database().Run("update T24.STUBFILES set ID = 'FBNK_CUSTOMER t --' where ID = 'FBNK_SECTOR'");
  EXPECT_THAT(bank.Engine().Run("select * from FBNK_SECTOR").FReason, HasSubstr("no such table"));
}

TEST_P(DirectProviderTest, TheRowLimitOfAGroupedQueryCutsGroupsNotRecords) {
  TRelationalBank bank(WithAccounts(150));
  const std::string sql = "select CURRENCY, count(*) from FBNK_ACCOUNT group by CURRENCY order by CURRENCY";
  const TRows all = bank.Engine().Rows(sql);
  ASSERT_EQ(all.size(), 4U);
  EXPECT_EQ(bank.Engine().Rows(sql, "", 2), TRows(all.begin(), all.begin() + 2));
}

TEST_P(DirectProviderTest, AStopCancelsTheRunningStatement) {
  TRelationalBank bank(WithAccounts(10));
  for (const auto& [sql, statement] : {std::pair(kAccounts, "T24.FBNK_ACCOUNT t"),
                                       {kAccounts, "recid in ("},
                                       {"select count(*) from FBNK_ACCOUNT", "count("}}) {
    const auto job = bank.Engine().CreateJob(sql, "spu=1");
    std::promise<void> running;
    bool cancelled = false;
    bank.Database().BeforeStatement(statement, [&](const std::stop_token& stop) {
      running.set_value();
      cancelled = !SleepUnlessStopped(stop, std::chrono::minutes(1));
    });
    job->Start();
    running.get_future().wait();
    job->Cancel("User cancel.");
    EXPECT_EQ(bank.Engine().Finish(*job).FReason, "User cancel.");
    EXPECT_TRUE(cancelled) << statement;
  }
}

// Each index as "name column expression", with "!" behind a unique one.
std::vector<std::string> CustomerIndexes(TRelationalBank& aBank,
                                         const std::vector<std::pair<const char*, TIndexType>>& aSearches) {
  const TTableIndexesPtr indexes = aBank.Provider()->GetTableIndexes("F.CUSTOMER", "BNK");
  std::vector<std::string> found;
  for (const auto& [column, type] : aSearches) {
    const TTableIndex* index = indexes->FindByColumn(column, type);
    found.push_back(index ? index->FName + " " + index->FExpression + (index->FIsUnique ? "!" : "") : "none");
  }
  return found;
}

// The first value of the one row of aSql, run as the stand-in of aDialect runs it; or its error.
std::string FirstValue(TDialect aDialect, const std::string& aSql) {
  TStandInDatabase database(samples::TBank({.FCustomers = 1, .FAccounts = 0}), {.FDialect = aDialect});
  const auto connection = database.Connector()({});
  std::string value;
  const std::string error = ErrorOf([&] {
    const auto rows = connection->Query(aSql, {}, {});
    if (rows->Next()) value = rows->Value(0);
  });
  return error == "no error" ? value : error;
}

// Where a stand-in computed as SQLite does, a test would pass that the database fails.
TEST(StandInTest, ConvertsAndComparesAsItsDatabaseDoes) {
  const std::string number = "from (select '<row><c1>2</c1><c2></c2></row>' XMLRECORD) t where ";
  const std::string text = "from (select N'<row><c1>Smith, 山田</c1></row>' XMLRECORD) t";
  const std::string name = "XMLRECORD.value('(/row/c1)[1]', 'nvarchar(20)')";
  const std::vector<std::tuple<TDialect, std::string, std::string>> cases = {
      // value() converts as CAST does: an empty element is 0 as a number; its text() is nothing.
      {TDialect::dSqlServer, "select XMLRECORD.value('(/row/c2)[1]', 'bigint') " + number + "1 = 1", "0"},
      {TDialect::dSqlServer,
       "select XMLRECORD.value('(/row/c2)[1]', 'varchar(9)') is null " + number + "1 = 1", "0"},
      {TDialect::dSqlServer,
       "select XMLRECORD.value('((/row/c2)[1]/text())[1]', 'float') is null " + number + "1 = 1", "1"},
      // A text beside a number becomes that number's type, or fails.
      {TDialect::dSqlServer,
       "select count(*) " + number +
           "XMLRECORD.value('(/row/c1)[1]', 'bigint') in ('2', '3') and "
           "XMLRECORD.value('(/row/c1)[1]', 'bigint') between '1' and ' 2 '",
       "1"},
      {TDialect::dSqlServer,
       "select count(*) " + number + "XMLRECORD.value('(/row/c1)[1]', 'bigint') = '1.5'",
       "EDatabaseError: Conversion failed when converting the varchar value '1.5' to data type bigint."},
      {TDialect::dSqlServer,
       "select count(*) " + number + "XMLRECORD.value('(/row/c1)[1]', 'varchar(9)') < 3", "1"},
      {TDialect::dSqlServer, "select 7 / 2", "3"},
      {TDialect::dOracle, "select 7 / 2 from dual", "3.5"},
      {TDialect::dOracle, "select count(*) from dual where 2 in ('x', '2')",
       "EDatabaseError: ORA-01722: invalid number"},
      // Texts compare without regard to case unless a collation says otherwise; a varchar loses what its
      // code page lacks.
      {TDialect::dSqlServer, "select " + name + " = 'SMITH, 山田' " + text, "0"},
      {TDialect::dSqlServer, "select " + name + " = N'SMITH, 山田' " + text, "1"},
      {TDialect::dSqlServer, "select " + name + " COLLATE Latin1_General_100_BIN2 = N'SMITH, 山田' " + text,
       "0"},
      {TDialect::dSqlServer, "select XMLRECORD.value('(/row/c1)[1]', 'varchar(20)') " + text, "Smith, ??"},
  };
  for (const auto& [dialect, sql, expected] : cases) {
    EXPECT_THAT(FirstValue(dialect, sql), testing::StartsWith(expected)) << sql;
  }
}

TEST(SqlServerProviderTest, FindsAnIndexForEachOfItsColumns) {
  TRelationalBank bank({.FSchema = {TDialect::dSqlServer}});
  EXPECT_THAT(
      CustomerIndexes(
          bank, {{"RECID", itString}, {"SECTOR", itNumber}, {"NATIONALITY", itString}, {"SECTOR", itString}}),
      ElementsAre("PK_FBNK_CUSTOMER RECID!", "IX_FBNK_CUSTOMER SECTOR", "IX_FBNK_CUSTOMER NATIONALITY",
                  "none"));
}

TEST(OracleProviderTest, KnowsTheColumnOfAnIndexFromItsNameAndUsesIt) {
  TRelationalBank bank;
  EXPECT_THAT(
      CustomerIndexes(bank, {{"_ID", itString},
                             {"NATIONALITY", itString},
                             {"SECTOR", itNumber},
                             {"BIRTH_DATE", itXmlString},
                             {"", itAny}}),
      ElementsAre("FBNK_CUSTOMER_PK _ID!", "IX_FBNK_CUSTOMER_C7 NVL(EXTRACTVALUE(XMLRECORD,'/row/c7'),'^A')",
                  "NIX_FBNK_CUSTOMER_C6 TO_NUMBER(EXTRACTVALUE(XMLRECORD,'/row/c6'))", "XML_XI_C8 /row/c8",
                  "XML_XI_C99 /row/c99"));
  bank.Engine().Rows("select _ID from F_CUSTOMER where NATIONALITY = 'CH'");
  EXPECT_EQ(bank.Database().Statements("'^A') = 'CH'").size(), 1U);
}

TEST(OracleProviderTest, LogsInThroughTheNewestLibraryOfTheClientFolder) {
  TRelationalBank bank;
  bank.Engine().Folder().Write("client/libsqora.so.9.1", "");
  bank.Engine().AddAlias(bank.Alias().AddParam("Compression", "true"));
  EXPECT_EQ(bank.Provider()->GetInfo(), "BANK (db01/T24PROD, Compression=False)");
  EXPECT_THAT(bank.Database().LastLogin(),
              AllOf(Contains(Pair("DRIVER", EndsWith("/client/libsqora.so.19.1"))),
                    Contains(Pair("DBQ", "db01/T24PROD")), Contains(Pair("UID", "reader")),
                    Contains(Pair("PWD", "s3cret"))));

  TRelationalBank without({.FSettings = "OracleLibPath64=nowhere"});
  EXPECT_THAT(ErrorOf([&] { without.Provider(); }),
              AllOf(HasSubstr("\"OracleLibPath64\""), HasSubstr("nowhere")));
}

TEST(OracleProviderTest, ARecordOf3500BytesIsReadAsALargeObject) {
  TRelationalBank bank({.FBank = {.FAccounts = 0}});
  for (const int size : {3499, 3500}) {
    samples::TRecord record{std::to_string(size), "1"};
    record.FContent.append(size - AsXml(record).size(), '1');
    bank.Database().AddRecord("FBNK_ACCOUNT", record);
  }
  EXPECT_EQ(bank.Engine().Rows(kAccounts, "spu=1").size(), 2U);
  EXPECT_EQ(
      bank.Database().Statements("getstringval() from T24.FBNK_ACCOUNT t where t.recid in ('3499')").size(),
      1U);
  EXPECT_EQ(
      bank.Database().Statements("getclobval() from T24.FBNK_ACCOUNT t where t.recid in ('3500')").size(),
      1U);
}

TEST(OracleProviderTest, ARetryTakesAFreshConnectionAndDeliversNothingTwice) {
  TRelationalBank bank({.FBank = {.FAccounts = 99}, .FSettings = "RetryCount=2"});
  const TCapturedLog log(llInfo);
  bank.Database().BreakLink("recid in (", 40, 2);
  EXPECT_EQ(bank.Engine().Rows(kAccounts, "spu=1"), AccountsOf(bank));
  EXPECT_THAT(BatchSizes(bank.Database()), ElementsAre(99, 59, 19));
  EXPECT_EQ(bank.Database().Statements("recid in (").back().FConnection, 3);
  EXPECT_THAT(log.Text(), HasSubstr("Retry 2..."));

  bank.Database().BreakLink("recid in (", 1, 3);
  EXPECT_THAT(bank.Engine().Run(kAccounts, "spu=1").FReason, HasSubstr("ORA-03113"));
}

TEST(OracleProviderTest, OnlyATransientLoginFailureIsRetried) {
  for (const auto& [settings, message, logins] :
       {std::tuple("RetryCount=1", "ORA-12514: unknown service", 2),
        {"RetryCount=0", "ORA-12514: unknown service", 1},
        {"RetryCount=1", "ORA-01017: invalid username/password", 1}}) {
    TRelationalBank bank({.FSettings = settings});
    bank.Database().BeforeStatement("DUAL", [text = message](auto&) { throw EDatabaseLinkError(text); });
    EXPECT_THAT(ErrorOf([&] { bank.Provider(); }), HasSubstr(message));
    EXPECT_EQ(bank.Database().ConnectionsOpened(), logins) << settings << message;
    EXPECT_EQ(bank.Database().ConnectionsOpen(), 0);
  }
}

TEST(StoredProcedureTest, AJobSeesOnlyItsOwnWorkRowsAndRemovesThem) {
  TRelationalBank bank({.FCompression = true, .FBank = {.FAccounts = 2500}});
  bank.Database().Run(
      "insert into T24.F_QX_TEMP (id, idlist) values ('1-9000', 'stale'), ('11-0', 'of another job')");
  EXPECT_EQ(bank.Engine().Rows(kAccounts, "spu=3"), AccountsOf(bank));
  EXPECT_EQ(bank.Database().Statements("begin T24.qx_prepare('1-2000', 'FBNK_ACCOUNT', 'XML'); end;").size(),
            1U);
  bank.Engine().Jobs().Clear();
  EXPECT_THAT(bank.Database().Run("select id from T24.F_QX_TEMP"), ElementsAre("11-0"));
}

TEST(StoredProcedureTest, RecordsDeletedSinceTheSelectionAreDropped) {
  TRelationalBank bank({.FCompression = true, .FBank = {.FAccounts = 250}});
  TRows expected = AccountsOf(bank);
  bank.Database().BeforeStatement("begin T24.qx_prepare", [&, last = expected[89][0]](auto&) {
    bank.Database().Run(fmt::format("delete from T24.FBNK_ACCOUNT where RECID <= '{}'", last));
  });
  expected.erase(expected.begin(), expected.begin() + 90);
  EXPECT_EQ(bank.Engine().Rows(kAccounts, "spu=1"), expected);
}

TEST(StoredProcedureTest, BothProceduresMustBeValid) {
  TRelationalBank bank({.FCompression = true});
  const TAlias alias = bank.Alias();
  for (const char* name : {"MISSING", "X', 'QX_SELECT"}) {
    bank.Engine().AddAlias(TAlias(alias).AddParam("Select", name));
    EXPECT_EQ(ErrorOf([&] { bank.Provider(); }),
              "ECompressionNotConfigured: Alias \"BANK\" is not configured to support compression. "
              "Check documentation how configure it.");
  }
}

TEST(StoredProcedureTest, ABatchThatLacksRecordsFailsTheJob) {
  TRelationalBank bank({.FCompression = true});
  const std::pair<const char*, const char*> faults[] = {
      {"update T24.F_QX_TEMP set idlist = idlist || ',more'", "151 ids but 150 records"},
      {"update T24.F_QX_TEMP set records = null", "150 ids but 0 records"},
      {"update T24.F_QX_TEMP set records = substr(records, 1, 900)", "damaged"},
      {"delete from T24.F_QX_TEMP", "vanished"}};
  for (const auto& [damage, reason] : faults) {
    bank.Database().BeforeStatement("select idlist", [&, sql = damage](auto&) { bank.Database().Run(sql); });
    EXPECT_THAT(bank.Engine().Run(kAccounts).FReason, HasSubstr(reason));
  }
}

TEST(PackedBatchTest, UnpacksEveryMemberAndChecksIt) {
  const std::string packed = Gzip("one\0\0th"s) + Gzip("ree");
  const auto records = UnpackBatch({"17-3001", "A,B,C", packed}, rtXML, 10);
  ASSERT_EQ(records.size(), 3U);
  EXPECT_EQ(records[2].FId + records[2].FContent, "Cthree");
  EXPECT_EQ(records[2].FIndex, 3003);
  EXPECT_EQ(UnpackBatch({"1-0", "EMPTY", Gzip("")}, rtXML, 10).size(), 1U);
  EXPECT_THAT(UnpackBatch({"1-0", "", ""}, rtXML, 10), IsEmpty());

  std::string wrongSum = packed;
  wrongSum[wrongSum.size() - 5] ^= 1;
  EXPECT_THAT(ErrorOf([&] { UnpackBatch({"1-0", "A,B,C", wrongSum}, rtXML, 10); }), HasSubstr("damaged"));
  EXPECT_THAT(ErrorOf([&] { UnpackBatch({"1-0", "A,B,C", packed}, rtXML, 9); }), HasSubstr("MaxRAM"));
}

}  // namespace
}  // namespace dravik::test
