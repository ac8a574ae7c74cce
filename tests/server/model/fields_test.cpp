#include <gmock/gmock.h>

#include <future>
#include <nlohmann/json.hpp>

#include "server/model/cache.h"
#include "server/model/record.h"
#include "tests/support/captured_log.h"
#include "tests/support/sample_columns.h"
#include "tests/support/text_cases.h"

namespace dravik::test {
namespace {

// One column of a STANDARD.SELECTION record; without a type letter, a local one.
struct TEntry {
  std::string FName;
  std::string FType;
  std::string FNumber;
  std::string FProgram;
  std::string FFormat;
  std::string FMultiValue;
};

TT24Fields Columns(const std::vector<TEntry>& aEntries, const TFieldSizes& aSizes = {}) {
  std::vector<std::vector<std::string>> fields(24);
  for (const TEntry& entry : aEntries) {
    const std::size_t half = entry.FType.empty() ? 14 : 0;
    fields[half].push_back(entry.FName);
    fields[half + 1].push_back(entry.FType);
    fields[half + 2].push_back(entry.FNumber);
    fields[half + 3].push_back(entry.FProgram);
    fields[half + 5].push_back(entry.FFormat);
    fields[half + 9].push_back(entry.FMultiValue);
  }
  std::string content;
  for (const std::vector<std::string>& values : fields) content += Join(values, "\xFD") + '\xFE';
  return TT24Fields::Build(TT24Record({.FRecordType = rtJbase, .FId = "T", .FContent = content}), aSizes);
}

std::string TypeOf(const TT24Field& aColumn) {
  return fmt::format("{}({})", aColumn.TypeName(), aColumn.Size());
}

// Each column as name@field, a local one with its place.
std::string Places(std::span<const TT24Field> aColumns) {
  std::vector<std::string> places;
  for (const TT24Field& column : aColumns) {
    places.push_back(fmt::format("{}@{}", column.Name(), column.Index()));
    if (column.IsLocalField()) places.back() += fmt::format("/{}", column.LocalFieldIdx());
  }
  return Join(places, " ");
}

TT24Fields Query(const std::string& aSelectList) {
  TSampleInfoProvider info;
  return TT24Fields::Build("select " + aSelectList + " from T", *SampleColumns(), &info);
}

std::string QueryTypes(const std::string& aSelectList) {
  const TT24Fields columns = Query(aSelectList);
  std::vector<std::string> types;
  for (const TT24Field& column : columns.AsList()) types.push_back(TypeOf(column));
  return Join(types, " ");
}

TEST(TableColumns, TakeTheirTypeFromNameProgramAndFormat) {
  ExpectTexts(
      [](const std::string& aEntry) {
        const auto words = Split(aEntry, '|');
        const TT24Field column =
            Columns({{std::string(words[0]), "D", "1", std::string(words[1]), std::string(words[2])}},
                    {40, 0})
                .GetField(0);
        return TypeOf(column) + ' ' + column.SQLiteType();
      },
      {{"DATE.TIME|IN2CUS|I", "DATETIME(YYMMDDHHNN) datetime"},
       {"A|IN2CUS|D.YYYYMMDDHHNN", "DATETIME(YYYYMMDDHHNN) datetime"},
       {"A|IN2ACC&x|D", "INTEGER() integer"},
       {"A|IN2D|I", "INTEGER() integer"},
       {"A|IN2D&1000|F", "DATE(YYYYMMDD) date"},
       {"A||d.yyyymmdd", "DATE(YYYYMMDD) date"},
       {"A|IN2AMT|C.5", "FLOAT(19) float"},
       {"A|in2amt|c.5", "VARCHAR(5) character(5)"},
       {"A|IN2A|35L", "VARCHAR(35) character(35)"},
       {"A||", "VARCHAR(40) character(40)"},
       {"A||16384R", "VARCHAR(16384) character(16384)"},
       {"A||20000", "VARCHAR(20000) text"},
       {"A||35T", "VARCHAR(35T) text"}});
}

TEST(TableColumns, MultiValuedOnesBecomeTextWhenASizeIsSet) {
  const std::vector<TEntry> entries = {{"A", "D", "1", "IN2D", "", "M"}, {"B", "D", "2", "IN2D", "", "S"}};
  EXPECT_EQ(Columns(entries).GetField(0).ToString(),
            "Name=A, Type=DATE, Size=YYYYMMDD, Index=1, Kind=fkTableField, IsMultiValue=True");
  EXPECT_EQ(TypeOf(Columns(entries, {35, 5000}).GetField(0)), "VARCHAR(5000)");
  EXPECT_EQ(TypeOf(Columns(entries, {35, 5000}).GetField(1)), "DATE(YYYYMMDD)");
}

TEST(TableColumns, AreOrderedWithDuplicatesApart) {
  const TT24Fields columns = Columns({{"NAME", "D", "3"},
                                      {"LOCAL.REF", "D", "64"},
                                      {"@ID", "D", "0"},
                                      {"name", "D", "2"},
                                      {"CODE", "D", "0"},
                                      {"TOTAL", "I", "A + B"},
                                      {"TITLE", "P", "NAME"},
                                      {"LOST", "P", "NOPE"},
                                      {"TIER", "P", "MY.LEVEL"},
                                      {"MY.LEVEL", "", "local.ref<1,5>"},
                                      {"NAME", "", "LOCAL.REF<1, 1 >"},
                                      {"COMPUTED", "", "A:B"}});
  EXPECT_EQ(Places(columns.AsList()), "_ID@0 NAME@2 NAME_1@3 LOCAL_REF@64 MY_LEVEL@64/4 NAME_2@64/0");
  EXPECT_EQ(Places(columns.AllFields().subspan(columns.Count())), "CODE@0 TITLE@2 TIER@64/4");
  EXPECT_EQ(columns.FindByName(" my.level"), &columns.GetField(4));
  EXPECT_EQ(columns.FindByName("code"), nullptr);
  EXPECT_TRUE(columns.FindByName("title", true)->IsDataField());
  EXPECT_EQ(columns.FindByIndex(64)->Name(), "LOCAL_REF");

  EXPECT_EQ(Places(Columns({{"@ID", "D", "0"}, {"ORPHAN", "", "LOCAL.REF<1,1>"}}).AllFields()), "_ID@0");
  EXPECT_EQ(TT24Fields::Build(TT24Record(), {}).Count(), 0u);
}

TEST(TableColumns, DescribeThemselvesInJson) {
  const nlohmann::ordered_json columns = SampleColumns()->ToJSON();
  ASSERT_EQ(columns.size(), SampleColumns()->Count());
  EXPECT_EQ(
      columns[7].dump(),
      R"({"Name":"RATE","Size":"19","FieldType":2,"IsMultiValue":false,"ExpandRecord":false,)"
      R"("ExpandValues":false,"ExpandSubvalues":false,"IsValueNumber":false,"IsSubValueNumber":false,)"
      R"("ValueNumber":0,"SubValueNumber":0,"TypeName":"FLOAT","JavaDataType":6,"Index":10,"ColumnSize":19,)"
      R"("DecimalDigits":10,"NumPrecRadix":2,"CharOctetLength":-1,"SQLiteType":"float"})");
  EXPECT_EQ(columns[10]["LocalFieldIdx"], 2);
}

TEST(QueryColumns, AreTheTablesUnderTheirAliases) {
  ExpectTexts(
      [](const std::string& aList) { return Places(Query(aList).AllFields()); },
      {
          {"NAME as N, name, short_name, @ID, _id, adviser",
           "N@3 NAME@3 SHORT_NAME@3 @ID@0 _ID@0 ADVISER@64/2"},
          {"RATE, *",
           "RATE@10 _ID@0 CUSTOMER@1 NAME@3 TEXT@5 SECTOR@7 OPEN_DATE@8 AMOUNT@9 RATE_1@10 NOTE@11 "
           "SEGMENT@64/0 ADVISER@64/2"},
          {"count(*), count(*) as C, sum(AMOUNT)", "FIELD1@1 C@2 FIELD3@9"},
          {"nope", "EFieldNotFound: Field \"NOPE\" not found."},
          {"OPEN.DATE", "EFieldNotFound: Field \"OPEN.DATE\" not found."},
          {"sum(AMOUNT + 1)", "EFieldNotFound: Field \"AMOUNT + 1\" not found."},
          {"sum(*)", "EFieldNotFound: Field \"*\" not found."},
          {"upper(NAME), max(AMOUNT)",
           "EParserError: upper(NAME) is not supported: a statement selects columns, constants, count, "
           "sum and avg"},
          {"CUSTOMER>SECTOR>NOPE", "EFieldNotFound: Field \"SECTOR>NOPE\" not found."},
      });
}

TEST(QueryColumns, GetATypeThatHoldsTheirValues) {
  ExpectTexts(
      QueryTypes,
      {
          {"AMOUNT;C.50, NAME;F, NAME[ex,i], NAME;D", "VARCHAR(50) FLOAT(19) INTEGER() DATE(YYYYMMDD)"},
          {"OPEN_DATE[d.YYYYMMDDHHNN], NAME;D.YYMMDD, NAME[vn,F]",
           "DATETIME(YYYYMMDDHHNN) DATE(YYMMDD) INTEGER()"},
          {"-12, 1.5, 'abc', '007', 12;F", "INTEGER() FLOAT(19) VARCHAR(35) VARCHAR(35) FLOAT(19)"},
          {"'" + std::string(50, 'x') + "'", "VARCHAR(50)"},
          {"avg(AMOUNT), count(NAME), count(*)[x], avg(AMOUNT);I", "FLOAT(19) INTEGER() INTEGER() INTEGER()"},
          {"sum(AMOUNT), sum(SECTOR), sum(AMOUNT) / 2", "INTEGER() FLOAT(19) FLOAT(19)"},
          {"case when count(*) > 1 then 'many' end, NAME || count(*)", "VARCHAR(4000) VARCHAR(4000)"},
          {"RATE * count(NAME) as 'share', round(avg(RATE));I", "FLOAT(19) INTEGER()"},
          {"@DUE(1), @DUE(1);I, @OTHER, EVAL(1)", "DATE(YYYYMMDD) INTEGER() VARCHAR(35) VARCHAR(35)"},
          {"CUSTOMER>sector>risk.class, CUSTOMER>SECTOR>DESCRIPTION;C.9", "INTEGER() VARCHAR(9)"},
      });
}

TEST(QueryColumns, TakeExpansionAndNumbersFromTags) {
  ExpectTexts(
      [](const std::string& aTags) {
        const TT24Fields columns = Query("TEXT" + aTags);
        const TT24Field& column = columns.GetField(0);
        return fmt::format("{:d}: {:d}{:d}{:d} {:d}{:d} {},{}", columns.HasExpandedFields(),
                           column.ExpandValues(), column.ExpandSubvalues(), column.ExpandRecord(),
                           column.IsValueNumber(), column.IsSubValueNumber(), column.ValueNumber(),
                           column.SubValueNumber());
      },
      {{"", "0: 000 00 0,0"},
       {"[EX,2,3]", "1: 100 00 2,3"},
       {"[ex,ex]", "1: 110 00 0,0"},
       {"[exr]", "1: 101 00 0,0"},
       {"[vn,2]", "1: 000 10 0,0"},
       {"[sn]", "1: 000 01 0,0"},
       {"[-1,-1]", "0: 000 00 -1,-1"}});
}

TEST(QueryColumns, OfAnOuterStatementAreTheInnerOnes) {
  const TT24Fields inner = Query("RATE as \"my rate\", @ID");
  const TT24Fields outer = TT24Fields::Build("select @ID, \"My Rate\" from ($$)", inner, nullptr);
  EXPECT_EQ(Places(outer.AsList()), "@ID@0 MY RATE@10");
  EXPECT_THROW(TT24Fields::Build("select @ID from ($$)", Query("RATE"), nullptr), EFieldNotFound);
}

TEST(TableIndexes, AreFoundByColumnAndType) {
  const TCapturedLog log(llDebug);
  const TTableIndexesPtr indexes = TTableIndexesBuilder()
                                       .AddIndex("IX#1", "SECTOR", "", itString, true)
                                       .AddIndex("X", "SECTOR", "/row/c5", itXmlString, false)
                                       .Build();
  EXPECT_EQ(indexes->FindByColumn("sector", itAny)->FName, "IX#1");
  EXPECT_EQ(indexes->FindByColumn("sector", itXmlString)->FName, "X");
  EXPECT_EQ(indexes->FindByColumn("sector", itNumber), nullptr);
  EXPECT_EQ(indexes->ToJSON()[0].dump(),
            R"({"Name":"IX_1","Columns":"SECTOR","Expression":"SECTOR","IsUnique":true})");
  EXPECT_THAT(log.Text(),
              testing::StartsWith(
                  "Index found: Name=IX#1, Columns=SECTOR, Expression=, Type=itString, Unique=True\n"));
}

TEST(DictionaryCache, KeepsTheLastValueOfAnExactKey) {
  TDictionaryCache<std::string, int> cache;
  cache.Put("a", 1);
  cache.Put("a", 2);
  cache.DeleteKey("A");
  EXPECT_EQ(cache.GetOrLoad("a", [] { return 3; }), 2);
  EXPECT_EQ(cache.Get("A"), std::nullopt);
  cache.DeleteKey("a");
  EXPECT_FALSE(cache.HasKey("a"));
}

TEST(DictionaryCache, LockMakesLookUpAndStoreOneStep) {
  TDictionaryCache<int, int> cache;
  const auto count = [&] {
    for (int step = 0; step < 2000; ++step) {
      const auto lock = cache.Lock();
      cache.Put(0, cache.Get(0).value_or(0) + 1);
    }
  };
  auto other = std::async(std::launch::async, count);
  count();
  other.get();
  EXPECT_EQ(cache.Get(0), 4000);
}

}  // namespace
}  // namespace dravik::test
