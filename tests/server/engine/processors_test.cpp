#include <gmock/gmock.h>

#include "server/engine/consumers/memds_consumer.h"
#include "tests/server/engine/tables.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

using testing::HasSubstr;

const std::vector<samples::TColumn> kColumns = {
    {"ONE", 1},
    {"MULTI", 2, "", "", true},
    {"SUB", 3, "", "", true},
    {"LOCAL.REF", 4, "", "", true},
    {"BEYOND", 90},
    {"OWNER", 4, "", "", false, 1},
    {"PHONES", 4, "", "", true, 2},
    {"UNSET", 4, "", "", true, 7},
};

struct TCase {
  std::string FSelectList;
  TRows FRows;
};

// The rows of a record must not depend on how it is stored.
class Rows : public testing::TestWithParam<const char*> {
 protected:
  void Expect(const std::string& aContent, const std::vector<TCase>& aCases, std::string_view aItems = "") {
    TTestEngine engine;
    engine.AddMemorySource("MEM", {Table("T", kColumns, {Record("R1", aContent)}, GetParam())});
    for (const auto& [selectList, rows] : aCases) {
      EXPECT_EQ(engine.Rows("select " + selectList + " from T", aItems), rows) << selectList;
    }
  }
};
INSTANTIATE_TEST_SUITE_P(, Rows, testing::Values("JBASE", "XML"), [](auto& info) { return info.param; });

const std::string kFull = R"(one^m1]m2]m3^a\b]x^Müller]p1\pü2]other\x\y\z)";

TEST_P(Rows, FlatColumnsPickValuesAndSubValues) {
  Expect(kFull, {
                    {"@ID, ONE, 'text' C, 42 N, BEYOND", {{"R1", "one", "text", "42", kNull}}},
                    {"MULTI, SUB", {{"m1ým2ým3", "aübýx"}}},
                    {"MULTI[2] A, MULTI[-1] B, MULTI[5] C, BEYOND[-1] D", {{"m2", "m3", kNull, kNull}}},
                    {"SUB[1] A, SUB[1,2] B, SUB[1,-1] C, SUB[2,2] D", {{"aüb", "b", "b", kNull}}},
                });
}

TEST_P(Rows, ALocalFieldShowsItsOwnValuesUnharmed) {
  Expect(kFull, {
                    {"OWNER, PHONES, UNSET", {{"Müller", "p1ýpü2", kNull}}},
                    {"PHONES[1] A, PHONES[-1] B, PHONES[3] C", {{"p1", "pü2", kNull}}},
                    {"PHONES[ex] A, PHONES[vn] V, PHONES[sn] S", {{"p1", "1", kNull}, {"pü2", "2", kNull}}},
                    {"PHONES[ex2]", {{"p1"}, {"pü2"}}},
                    {"PHONES[ex2], SUB[ex2]", {{"p1", "a"}, {"p1", "b"}, {"pü2", "x"}}},
                });
  Expect(kFull, {{"OWNER, PHONES", {{"Müller", "p1"}, {"Müller", "pü2"}}}}, "autoexpand=1");
}

TEST_P(Rows, ExpansionGivesARowForEachPosition) {
  Expect(kFull, {
                    {"@ID, MULTI[ex], SUB[ex], 'c' C",
                     {{"R1", "m1", "aüb", "c"}, {"R1", "m2", "x", "c"}, {"R1", "m3", kNull, "c"}}},
                    // A column without tags counts too, unless it picks a value.
                    {"SUB[ex], MULTI", {{"aüb", "m1ým2ým3"}, {"x", "m1ým2ým3"}, {kNull, "m1ým2ým3"}}},
                    {"SUB[ex], MULTI[3]", {{"aüb", "m3"}, {"x", "m3"}}},
                    {"SUB[ex2] A, MULTI[ex2] B, SUB[vn] V, SUB[sn] S",
                     {{"a", "m1", "1", "1"},
                      {"b", "m1", "1", "2"},
                      {"x", "m2", "2", "1"},
                      {kNull, "m3", kNull, kNull}}},
                    {"BEYOND[ex] A, BEYOND[vn] V", {{kNull, kNull}}},
                });
}

TEST_P(Rows, AutoExpandTakesExactlyOneAndSparesPickedValues) {
  Expect(kFull,
         {
             {"ONE, SUB", {{"one", "a"}, {"one", "b"}, {"one", "x"}}},
             {"ONE, MULTI[2]", {{"one", "m2"}}},
         },
         "autoexpand=1");
  Expect(kFull, {{"SUB", {{"aübýx"}}}}, "autoexpand=01");
}

TEST(Processors, ExpansionByRecordRunsOverTheStoredEntries) {
  for (const char* recType : {"XML", "BLOB"}) {
    TTestEngine engine;
    engine.AddMemorySource("MEM", {Table("T", kColumns, {Record("R1", "a^b^c")}, recType)});
    EXPECT_EQ(engine.Rows("select ONE[exr] A, BEYOND[vn] V from T"),
              (TRows{{"a", "1"}, {"b", "2"}, {"c", "3"}}))
        << recType;
  }
}

TEST(Processors, DerivedValuesArriveKindByKind) {
  TTestEngine engine;
  engine.AddMemorySource("MEM", {Table("T", kColumns, {Record("", "R1~one~udf1^udf2^link^e1]e2")})});
  EXPECT_EQ(engine.Rows("select EVAL('1') E, ONE>T>ONE L, @F(ONE) U1, MULTI, @G(ONE) U2, @ID from T"),
            (TRows{{"e1ýe2", "link", "udf1", kNull, "udf2", "R1"}}));
  EXPECT_EQ(engine.Rows("select @F(ONE) U, @G(ONE) V, @H(ONE) W, EVAL('1')[ex] E from T"),
            (TRows{{"udf1", "udf2", "link", "e1"}, {"udf1", "udf2", "link", "e2"}}));
}

TEST(Processors, ARecordThatCannotBeParsedStopsTheJob) {
  TTestEngine engine;
  const TCapturedLog log;
  TMemoryTable table = Table("T", kColumns, {Record("R1", "a")}, "XML");
  table.FRecordAt = [](int) {
    return samples::TRecord{"R1", "<row id='R1'><c2 m='2000000000'>x</c2></row>"};
  };
  engine.AddMemorySource("MEM", {table});
  for (const char* sql : {"select MULTI from T", "select MULTI[ex] from T"}) {
    const auto job = engine.CreateJob(sql);
    EXPECT_THROW(job->Start().WaitFor(), EInvalidRecord);
    const TQueryResult result = engine.Finish(*job);
    EXPECT_EQ(result.FStatus, jsCanceled);
    EXPECT_NE(result.FReason, "");
    EXPECT_FALSE(result.FHasFile);
  }
  EXPECT_THAT(log.Text(), HasSubstr("Failed to parse record \"R1\""));
}

TEST(Processors, TheDummiesRepeatOneRowForEveryRecord) {
  TTestEngine engine;
  engine.AddMemorySource("MEM", {NumbersTable("T", 1000)});
  const TRows rows = engine.Rows("select @ID, N from T", "processor=DummyFlat;pc=4");
  ASSERT_EQ(rows.size(), 1000);
  EXPECT_EQ(rows[0][0], "K" + rows[0][1]);
  EXPECT_EQ(rows, TRows(1000, rows[0]));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(engine.Rows("select N from T", "processor=dummyflat100;pc=1", 2), (TRows{{"0"}, {"0"}}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(Consumers, MemDSKeepsTheRowsAsTexts) {
  TTestEngine engine;
  engine.AddMemorySource("MEM", {NumbersTable("T", 2)});
  const auto job = engine.CreateJob("select N, M from T", "client=MemDS");
  job->Start().WaitFor();
  EXPECT_EQ(job->GetStatus(), jsFinished);
  EXPECT_EQ(dynamic_cast<TMemDSConsumer&>(*job->GetConsumer()).Records(),
            (std::vector<TMemDSConsumer::TRecord>{{{"N", "0"}, {"M", ""}}, {{"N", "1"}, {"M", "1.1"}}}));
  EXPECT_EQ(job->GetResultRowCount(), 2);
  // Closed, it keeps its figures for the history, not its rows.
  engine.Jobs().DeleteJob(job->GetId());
  EXPECT_THAT(dynamic_cast<TMemDSConsumer&>(*job->GetConsumer()).Records(), testing::IsEmpty());
  EXPECT_EQ(job->GetRecordCount(), 2);

  // It writes no file for an outer statement to run over, so it would give the inner rows and their count.
  EXPECT_EQ(
      ErrorOf([&] { engine.CreateJob("select N from (select N from T) x where N > 0", "client=MemDS"); }),
      "Exception: The consumer MemDS does not run an outer statement; select from the table itself");
}

// Any client may name it, and none gets its rows.
TEST(Consumers, MemDSStopsAJobThatWouldTakeMoreThanItsShare) {
  TTestEngine engine;
  engine.AddMemorySource("MEM", {NumbersTable("T", 400'000)});
  const auto job = engine.CreateJob("select @ID, N, M from T", "client=MemDS;spu=4;pc=4");
  job->Start().AwaitEnd();
  EXPECT_EQ(job->GetStatus(), jsCanceled);
  EXPECT_EQ(job->GetReason(),
            "Exception: The consumer MemDS keeps at most 32 MB of rows in the server's memory");
  EXPECT_GT(job->GetRecordCount(), 50'000);
  EXPECT_LT(job->GetRecordCount(), 400'000);
}

}  // namespace
}  // namespace dravik::test
