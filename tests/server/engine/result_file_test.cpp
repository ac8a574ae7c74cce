#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <nlohmann/json.hpp>

#include "platform/sqlite.h"
#include "protocol/files/file_pack.h"
#include "server/engine/results/odbc_saver.h"
#include "server/engine/results/outer_query.h"
#include "server/engine/results/result_file.h"
#include "server/foundation/sys_log.h"
#include "tests/server/engine/tables.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// Stores each text in a column of that T24 format.
void ExpectStored(const std::string& aFormat,
                  const std::vector<std::pair<std::string, std::string>>& aCases) {
  std::vector<samples::TRecord> records;
  for (const auto& [text, stored] : aCases) records.push_back({"K", text});
  TTestEngine engine;
  engine.AddMemorySource("MEM", {Table("T", {{"V", 1, "", aFormat}}, records)});
  const TRows rows = engine.Rows("select V from T");
  ASSERT_EQ(rows.size(), aCases.size());
  for (std::size_t place = 0; place < rows.size(); ++place) {
    EXPECT_EQ(rows[place][0], aCases[place].second) << aFormat << " of \"" << aCases[place].first << '"';
  }
}

TEST(StoredValues, TextIsCutByCharactersUnlessItsSizeIsUnknown) {
  ExpectStored("3L", {{"abcd", "abc"}, {"äö€x", "äö€"}, {"ä€", "ä€"}, {"007", "007"}, {"", kNull}});
  ExpectStored("ANY", {{std::string(20'000, 'x'), std::string(20'000, 'x')}});
}

// A multi-valued field's size is that of one value: shown whole, all its values are stored and it is declared
// as long text; a value picked from it is cut as any text.
TEST(StoredValues, AMultiValuedFieldShownWholeIsNeverCut) {
  std::vector<std::string> phones;
  for (int i = 0; i < 12; ++i) phones.push_back(fmt::format("+44 20 7946 {:02}", i));
  TTestEngine engine;
  engine.AddMemorySource("MEM", {Table("T", {{"PHONE", 1, "", "60L", true}, {"NAME", 2, "", "5L"}},
                                       {Record("K", Join(phones, "]") + "^Ölfeld")})});
  const std::string shown = Join(phones, "ý");
  EXPECT_THAT(engine.Rows("select PHONE, PHONE[2], NAME from T"),
              ElementsAre(ElementsAre(shown, phones[1], "Ölfel")));
  EXPECT_EQ(engine.Rows("select PHONE[EX] from T").size(), 12);
  EXPECT_EQ(engine.Rows("select PHONE[C.3] from T"), (TRows{{shown}}));
  EXPECT_EQ(engine.Rows("select PHONE[1,C.3] from T"), (TRows{{"+44"}}));

  const auto job = engine.CreateJob("select PHONE, PHONE[1], PHONE[EX], NAME from T", "client=jdbc");
  job->Start().WaitFor();
  const TOwnedFile file(job->GetNextDataFile().value());
  TSqliteDatabase database(file.Path(), TSqliteMode::smReadOnly);
  TSqliteStatement types = database.Prepare("select group_concat(type, ' ') from pragma_table_info('Data')");
  ASSERT_TRUE(types.Step());
  EXPECT_EQ(types.Text(0), "TEXT character(60) character(60) character(5) INTEGER INTEGER");
}

TEST(StoredValues, NumbersAreWholeOrNull) {
  ExpectStored("I", {{" -7", "-7"},
                     {"\t+ 007", "7"},
                     {"9223372036854775807", "9223372036854775807"},
                     {"-9223372036854775808", "-9223372036854775808"},
                     {"9223372036854775808", kNull},
                     {"18446744073709551617", kNull},
                     {"12a", kNull},
                     {"1.0", kNull},
                     {"7 ", kNull},
                     {"--7", kNull},
                     {"-", kNull}});
  ExpectStored("F", {{" -12.50", "-12.5"},
                     {"+.5", "0.5"},
                     {"5.", "5.0"},
                     {"1E+3", "1000.0"},
                     {"0.123456789", "0.123456789"},
                     {"1e999", kNull},
                     {"1e", kNull},
                     {"1,5", kNull},
                     {"-inf", kNull},
                     {"+-1", kNull},
                     {".", kNull}});
}

TEST(StoredValues, DatesAreIsoTextsOrNull) {
  ExpectStored("D", {{"20240229", "2024-02-29"},
                     {"1312311200", "2013-12-31"},
                     {"199912319999", "1999-12-31"},
                     {"20230229", kNull},
                     {"20131340", kNull},
                     {"00000101", kNull},
                     {"2013-1-1", kNull},
                     {"131231", kNull}});
  ExpectStored("D.YYMMDDHHNN", {{"1312311200", "2013-12-31T12:00:00"},
                                {"199901020304", "1999-01-02T03:04:00"},
                                {"1312310000", "2013-12-31"},
                                {"20131231", "2013-12-31"},
                                {"1312312400", kNull},
                                {"1312311260", kNull}});
}

TEST(ResultFile, HasTheFormatThatClientsReadAlsoWithoutRows) {
  const TTempFolder odd;
  const fs::path temp = odd / "it's; here";
  fs::create_directory(temp);
  TTestEngine engine("Temp=" + temp.string() + "\n");
  engine.AddMemorySource("MEM", {NumbersTable("NONE", 0), NumbersTable("ONE", 1)});
  for (const std::string table : {"NONE", "ONE"}) {
    const auto job = engine.CreateJob(R"(select M, N as "A""B" from )" + table, "client=jdbc");
    job->Start().WaitFor();
    ASSERT_EQ(job->GetStatus(), jsFinished);
    const TOwnedFile file(job->GetNextDataFile().value());
    EXPECT_EQ(job->GetNextDataFile(), std::nullopt);
    EXPECT_THAT(FileNames(temp), ElementsAre(file.Path().filename()));
    EXPECT_EQ(fs::status(file.Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadResultFile(file.Path()).FRows.size(), table == "ONE" ? 1 : 0);

    TSqliteDatabase database(file.Path(), TSqliteMode::smReadOnly);
    TSqliteStatement schema = database.Prepare("select group_concat(sql, '; ') from sqlite_master");
    ASSERT_TRUE(schema.Step());
    EXPECT_EQ(schema.Text(0),
              R"(CREATE TABLE Data ("M" text,"A""B" integer,_$Index$_ INTEGER NOT NULL, )"
              R"(_$Index2$_ INTEGER NOT NULL); CREATE INDEX PK on Data (_$Index$_, _$Index2$_))");
  }
}

TEST(ResultFile, RowsAreTheSameForAnyNumberOfThreadsAcrossBatchBorders) {
  constexpr int kCount = 20'001;
  TRows flat;
  TRows expanded;
  for (int n = 0; n < kCount; ++n) {
    flat.push_back({fmt::format("K{}", n), std::to_string(n)});
    if (n % 4 == 0) expanded.push_back({std::to_string(n), kNull});
    for (int value = 1; value <= n % 4; ++value) {
      expanded.push_back({std::to_string(n), fmt::format("{}.{}", n, value)});
    }
  }
  TTestEngine engine;
  engine.AddMemorySource("MEM", {NumbersTable("T", kCount)});
  for (const auto& [spu, pc] : {std::pair(1, 1), {3, 8}, {8, 3}, {8, 8}, {8, 1}, {1, 3}}) {
    const std::string items = fmt::format("spu={};pc={}", spu, pc);
    EXPECT_TRUE(engine.Rows("select @ID, N from T", items) == flat) << items;
    EXPECT_TRUE(engine.Rows("select N, M[ex] from T", items) == expanded) << items;
    EXPECT_EQ(engine.Engine().SPUPool().Count(), spu);
    EXPECT_EQ(engine.Engine().ProcessorPool().Count(), pc);
  }
  EXPECT_EQ(engine.Rows("select count(*) from T"), (TRows{{"20001"}}));
}

// A batch that no limit closed would hold a job's rows in memory however wide they are.
TEST(ResultFile, ABatchIsFullAtItsRowCountOrItsTextSize) {
  TTestEngine engine;
  engine.AddMemorySource("MEM", {Table("T", {{"V", 1, "", "ANY"}}, {})});
  const auto job = engine.CreateJob("select V from T");
  for (const auto& [textSize, rowsWhenFull] : {std::pair<std::size_t, int>(1, 10'000), {1 << 20, 8}}) {
    TODBCSaver batch(job->SelectedFields());
    const std::string text(textSize, 'x');
    TConsumerRecord row(1);
    row.Item(0).Refer(text);
    int rows = 0;
    while (!batch.IsFull() && rows <= 10'000) {
      row.SetIndex1(++rows);
      batch.Save(row);
    }
    EXPECT_EQ(rows, rowsWhenFull) << textSize;
  }
}

// However slow the disk, a stopped job does not wait for its batch to reach the file.
TEST(ResultFile, AStopBreaksOffTheMergeOfABatch) {
  TTestEngine engine;
  engine.AddMemorySource("MEM", {Table("T", {{"V", 1, "", "ANY"}}, {})});
  const auto job = engine.CreateJob("select V from T");
  const fs::path file = engine.Folder().Write("result.db", "");
  OpenResultForWriting(file).Execute(CreateTableSQL(job->SelectedFields()));
  std::stop_source stop;
  for (const bool stopped : {true, false}) {
    TODBCSaver batch(job->SelectedFields());
    const std::string text(100, 'x');
    TConsumerRecord row(1);
    row.Item(0).Refer(text);
    for (int number = 1; number <= 5'000; ++number) {
      row.SetIndex1(number);
      batch.Save(row);
    }
    if (stopped) stop.request_stop();
    const std::stop_token token = stopped ? stop.get_token() : std::stop_token();
    EXPECT_EQ(ErrorOf([&] { batch.SaveTo(file, token); }),
              stopped ? "ESqliteError: interrupted" : "no error");
  }
  TSqliteDatabase result = OpenResultForWriting(file);
  TSqliteStatement count = result.Prepare("select count(*) from Data");
  count.Step();
  EXPECT_EQ(count.Text(0), "5000");
}

TEST(ResultFile, IsPackedForRemoteClientsOnly) {
  TTestEngine engine;
  GlobalSysLog().Init("trace");
  engine.AddMemorySource("MEM", {NumbersTable("T", 2)});
  EXPECT_EQ(engine.Rows("select N from T", "pack=synlz;ipaddress=LOCALHOST").size(), 2);
  EXPECT_FALSE(GlobalSysLog().Contains("File packed"));

  const auto job = engine.CreateJob("select N from T", "pack=synlz;ipaddress=10.0.0.1");
  job->Start().WaitFor();
  const fs::path packed = job->GetNextDataFile().value();
  EXPECT_EQ(packed.extension(), ".synlz");
  EXPECT_THAT(engine.TempFiles(), ElementsAre(packed.filename()));
  EXPECT_TRUE(GlobalSysLog().Contains("File packed"));
  const TOwnedFile unpacked(GetFilePack("synlz")->Unpack(packed));
  EXPECT_EQ(ReadResultFile(unpacked.Path()).FRows, (TRows{{"0"}, {"1"}}));

  const TQueryResult failed = engine.Run("select N from T", "pack=zip;ipaddress=10.0.0.1");
  EXPECT_EQ(failed.FStatus, jsCanceled);
  EXPECT_EQ(failed.FReason, "EPackError: Packer \"zip\" not found.");
  EXPECT_THAT(engine.TempFiles(), ElementsAre(unpacked.Path().filename()));
}

// No file of the process can grow beyond that size meanwhile.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t aBytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FBefore);
    const rlimit limit{aBytes, FBefore.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &FBefore); }

 private:
  rlimit FBefore{};
};

TEST(ResultFile, AFullDiskStopsTheJobAtWhicheverStep) {
  TTestEngine engine;
  engine.AddMemorySource("MEM", {NumbersTable("T", 25'000)});
  const auto whole = engine.CreateJob("select N from T");
  whole->Start().WaitFor();
  const std::uintmax_t size = fs::file_size(TOwnedFile(whole->GetNextDataFile().value()).Path());

  const std::vector<std::pair<std::string, std::uintmax_t>> cases = {
      {"select N from T", size / 10},      // merging
      {"select N from T", size * 9 / 10},  // indexing
      {"select N A, N B, N C, N D, N E from (select N from T) x", size * 11 / 10}};
  for (const auto& [sql, limit] : cases) {
    TQueryResult result;
    {
      const TFileSizeLimit full(limit);
      result = engine.Run(sql);
    }
    EXPECT_EQ(result.FStatus, jsCanceled) << limit;
    EXPECT_THAT(result.FReason, AllOf(StartsWith("ESqliteError: "), HasSubstr("disk"))) << limit;
    EXPECT_FALSE(result.FHasFile);
    EXPECT_THAT(engine.TempFiles(), IsEmpty());
  }

  const auto job = engine.CreateJob("select N from T");
  {
    const TFileSizeLimit full(0);
    EXPECT_THROW(job->Start(), ESqliteError);
  }
  EXPECT_EQ(job->GetStatus(), jsUnknown);
  EXPECT_THAT(engine.TempFiles(), IsEmpty());
}

TEST(ResultFile, OneThatWasNeverHandedOutGoesWithItsJob) {
  TTestEngine engine;
  GlobalSysLog().Init("trace");
  engine.AddMemorySource("MEM", {NumbersTable("T", 2)});
  engine.CreateJob("select N from T")->Start().WaitFor();
  EXPECT_EQ(engine.TempFiles().size(), 1);
  engine.Jobs().Clear();
  EXPECT_THAT(engine.TempFiles(), IsEmpty());
  EXPECT_TRUE(GlobalSysLog().Contains("File on server deleted"));
}

TEST(ResultFile, PrepareDescribesTheColumnsAndHandsOutAnEmptyFile) {
  TTestEngine engine;
  GlobalSysLog().Init("trace");
  TMemoryTable table = Table("CUSTOMER", {{"NAME", 1, "", "20L"}, {"DAY", 2, "", "D"}, {"DATE.TIME", 3}}, {});
  table.FName = "FBNK.CUSTOMER";
  engine.AddMemorySource("MEM", {table});
  auto job = engine.CreateJob("select NAME, DAY, DATE_TIME, NAME[I] N from f_customer");
  auto answer = nlohmann::ordered_json::parse(job->Prepare());
  engine.Jobs().DeleteJob(job->GetId());
  job.reset();

  EXPECT_THAT(ReadResultFile(answer["FileName"].get<std::string>()).FColumns,
              ElementsAre("NAME", "DAY", "DATE_TIME", "N"));
  answer["FileName"] = "";
  EXPECT_EQ(
      answer.dump(),
      R"j({"FileName":"","IsLocal":true,"TableName":"FBNK_CUSTOMER","Fields":[)j"
      R"j({"Name":"NAME","Type":"character(20)","Size":20},{"Name":"DAY","Type":"date","Size":10},)j"
      R"j({"Name":"DATE_TIME","Type":"datetime","Size":23},{"Name":"N","Type":"integer","Size":10}]})j");
  EXPECT_TRUE(GlobalSysLog().Contains("Prepared 4 fields"));
}

struct OuterQuery : testing::Test {
  OuterQuery() {
    FEngine.AddMemorySource(
        "MEM", {Table("T", {{"N", 1, "", "I"}, {"RATE", 2, "", "F"}, {"DAY", 3, "", "D"}, {"TEXT", 4}},
                      {Record("A", "3^1.23456^20240101^($$)"), Record("B", "1^^^20240102"),
                       Record("C", "3^2^20240103^x order by y"), Record("D", "2")}),
                Table("NAMES", {{"NAME", 1}}, {Record("M", "Müller")}), NumbersTable("BIG", 3000)});
  }

  TTestEngine FEngine;
};

TEST_F(OuterQuery, RunsOverTheInnerResult) {
  const std::vector<std::pair<std::string, TRows>> cases = {
      {"select _ID, RATE, DAY from (select * from T) x where N > 2",
       {{"A", "1.2346", "2024-01-01"}, {"C", "2.0", "2024-01-03"}}},
      {"select top 2 _ID from (select * from T) x order by N, _ID desc", {{"B"}, {"D"}}},
      {"select _ID from (select * from T) x where N > 1 fetch first 1 rows only", {{"A"}}},
      {"select _ID from (select * from T) x where N > 9", {}},
      {"select N, count(*) C from (select N from T) x group by N order by N",
       {{"1", "1"}, {"2", "1"}, {"3", "2"}}},
      {"select count(*) from (select N from T) x where N = 3", {{"2"}}},
      {"select TEXT[D] from (select * from T) x where N = 1", {{"2024-01-02"}}},
      {"select top 2 TEXT[I] A, TEXT[F] B from (select * from T) x",
       {{kNull, kNull}, {"20240102", "20240102.0"}}},
      // A text tag declares a size, which the rows keep, counted in characters.
      {"select SN;C.2, SN[C.3] A, SN B from (select NAME as SN from NAMES) x", {{"Mü", "Mül", "Müller"}}},
      // A date may be written as the inner statement takes it.
      {"select _ID from (select * from T) x where DAY > '20240102' or 20231231 >= x.DAY", {{"C"}}},
      {"select _ID from (select * from T) x where DAY between 20240101 and '2024-01-02'", {{"A"}}},
      {"select _ID from (select * from T) x where DAY in ('20240103') or TEXT = '20240102'", {{"B"}, {"C"}}},
      {"select _ID from (select * from T) x where DAY like '202401%' and DAY not like '%0101'", {{"C"}}},
      {"select _ID from (select * from T) x where DAY like '2024-01-0_' and DAY like '2024%'",
       {{"A"}, {"C"}}},
      // Digits that make no date are compared as SQLite compares them: a number before every text.
      {"select _ID from (select * from T) x where DAY > '2025' and not DAY < '2023'", {{"A"}, {"C"}}},
      {"select _ID from (select * from T) x where DAY like '20240103' or TEXT like '202401%'",
       {{"B"}, {"C"}}},
      // Quoted text is left alone, and the ordering columns stay hidden.
      {"select _ID from (select * from T) x where TEXT in ('($$)', 'x order by y')", {{"A"}, {"C"}}},
      {"select distinct * from (select N from T) x", {{"3"}, {"1"}, {"2"}}},
      {"select x.*, N as AGAIN from (select N from T) x where N = 1", {{"1", "1"}}},
      {"select top 2 _ID as N from (select _ID, N from T) x order by x.N", {{"B"}, {"D"}}},
      {"select @ID from (select N, @ID from T) x where @ID > 'B'", {{"C"}, {"D"}}},
      {R"(select "@ID" from (select N, _ID from T) x where x.@ID = 'B')", {{"B"}}},
  };
  for (const auto& [sql, rows] : cases) {
    TRows result;
    EXPECT_EQ(ErrorOf([&] { result = FEngine.Rows(sql); }), "no error") << sql;
    EXPECT_EQ(result, rows) << sql;
    EXPECT_THAT(FEngine.TempFiles(), IsEmpty());
  }
}

TEST_F(OuterQuery, TheCallersRowLimitAppliesToItsResult) {
  const TCapturedLog log;
  EXPECT_EQ(FEngine.Rows("select N from (select N from BIG) x order by N desc", "", 2),
            (TRows{{"2999"}, {"2998"}}));
  EXPECT_THAT(log.Text(), HasSubstr("Job #1: Filtered record count: 2, Filtered file size: 0.01 MB"));
  EXPECT_EQ(FEngine.Rows("select top 1 N from (select top 9 N from BIG) x order by N desc", "", 2),
            (TRows{{"8"}}));
  EXPECT_EQ(FEngine.Rows("select top 5 N from (select N from BIG) x where N > 9", "", 1), (TRows{{"10"}}));
}

TEST_F(OuterQuery, AFailureStopsTheJobWithItsClassAndLeavesNoFile) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"select RATE from (select N from T) x where N > 0", "EFieldNotFound: Field \"RATE\" not found."},
      {"select N from (select N from T) x where NOPE > 0", "ESqliteError: no such column: NOPE"},
      {R"(select N from (select N from T) x where "NOPE" > 0)", "ESqliteError: no such column: NOPE"},
      {"select N from (select N from T) x where @ID > ''", "ESqliteError: no such column: @ID"},
      {"select max(N) from (select N from T) x",
       "EParserError: max(N) is not supported: a statement selects columns, constants, count, sum and avg"},
      {"select N from (select N from T) x where load_extension('x') = 1", "ESqliteError: not authorized"},
      {"select N from (select N from T) x where fts3_tokenizer('simple') = 1",
       "ESqliteError: not authorized"},
  };
  for (const auto& [sql, reason] : cases) {
    const TQueryResult result = FEngine.Run(sql);
    EXPECT_EQ(result.FStatus, jsCanceled) << sql;
    EXPECT_THAT(result.FReason, StartsWith(reason));
    EXPECT_THAT(FEngine.TempFiles(), IsEmpty());
  }
}

TEST_F(OuterQuery, PrepareDescribesItsColumnsNotTheInnerOnes) {
  const auto job = FEngine.CreateJob("select DAY, sum(RATE) S from (select * from T) x group by DAY");
  const auto answer = nlohmann::json::parse(job->Prepare());
  EXPECT_THAT(ReadResultFile(answer["FileName"].get<std::string>()).FColumns, ElementsAre("DAY", "S"));
  ASSERT_EQ(answer["Fields"].size(), 2);
  EXPECT_EQ(answer["Fields"][1]["Type"], "float");
}

TEST_F(OuterQuery, AStopInterruptsIt) {
  const auto job = FEngine.CreateJob("select N from BIG");
  job->Start().WaitFor();
  const TOuterQuery query("select N from ($$) x where N < 0 or N * N < 0", job->SelectedFields(), 0);
  const TOwnedFile destination = FEngine.Foundation().ServerConfig().TempFile();
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(ErrorOf([&] { query.Run(job->GetFileName(), destination.Path(), stop.get_token()); }),
            "ESqliteError: interrupted");
}

}  // namespace
}  // namespace dravik::test
