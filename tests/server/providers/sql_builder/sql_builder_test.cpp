#include "server/providers/sql_builder/sql_builder.h"

#include "server/foundation/foundation.h"
#include "server/foundation/sys_log.h"
#include "tests/support/sample_columns.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_cases.h"

namespace dravik::test {
namespace {

constexpr std::string_view kOracle = "ORA_BUILDER_BLOB";
constexpr std::string_view kSqlServer = "MSSQL_BUILDER_XML";

// The sample columns and a multi-valued number.
TT24FieldsPtr Columns() {
  const TT24FieldsPtr sample = SampleColumns();
  std::vector<TT24Field> columns(sample->AsList().begin(), sample->AsList().end());
  columns.push_back(TT24Field("ENTRIES", 12, ftFloat).SetMultiValue());
  return std::make_shared<const TT24Fields>(std::move(columns), std::vector<TT24Field>{{"SHORT_NAME", 3}});
}

auto Statement(std::string_view aBuilder, int aMaxRows = 0, const TTableIndexesPtr& aIndexes = nullptr) {
  return [=](const std::string& aSQL) {
    return NewSQLBuilder(aBuilder)
        ->SetTableName("T")
        .SetSchema("S")
        .SetMaxRows(aMaxRows)
        .SetSQL(aSQL)
        .SetFields(Columns())
        .SetIndexes(aIndexes)
        .Build();
  };
}

auto Where(std::string_view aBuilder, const TTableIndexesPtr& aIndexes = nullptr) {
  return [=](const std::string& aWhere) {
    constexpr std::string_view kStart = " t where ";
    const std::string sql = Statement(aBuilder, 0, aIndexes)("select NAME from F_T c where " + aWhere);
    return sql.substr(sql.find(kStart) + kStart.size());
  };
}

// The first value of a field, as each database reads it.
std::string Ora(int aField) {
  return fmt::format("EXTRACTVALUE(t.XMLRECORD,'/row/c{}[1]')", aField);
}
std::string OraNumber(int aField) {
  return "TO_NUMBER(" + Ora(aField) + ")";
}
std::string Ms(int aField, std::string_view aType, std::string_view aPlace = "") {
  return fmt::format("XMLRECORD.value('((/row/c{}{})[1]/text())[1]', '{}'){}", aField, aPlace, aType,
                     aType.starts_with("nvarchar") ? " COLLATE Latin1_General_100_BIN2" : "");
}

std::string XmlIndexed(std::string_view aCondition) {
  return fmt::format(R"(xmlexists('$xmlrecvar/row[{}]' PASSING XMLRECORD AS "xmlrecvar"))", aCondition);
}

TEST(SqlBuilder, SelectsIdsAndSizes) {
  const std::string sql = "select AMOUNT a from F_T where _id = 'A1' order by a desc, @ID";
  EXPECT_EQ(
      Statement("ORA_BUILDER_XML", 10)(sql),
      "select * from (select t.recid, lengthb(to_char(dbms_lob.substr(t.xmlrecord.getclobval(), 2000, 1))) + "
      "nvl(lengthb(to_char(dbms_lob.substr(t.xmlrecord.getclobval(), 2000, 2001))),0) from S.T t where "
      "t.RECID = 'A1' order by " +
          OraNumber(9) + " desc, t.RECID) where rownum <= 10 order by rownum");
  EXPECT_EQ(Statement(kOracle, -1)("select * from F_T"), "select t.recid, length(t.xmlrecord) from S.T t");
  EXPECT_EQ(Statement(kSqlServer, 10)(sql),
            "select top 10 t.RECID, datalength(t.XMLRECORD) from S.T t where t.RECID = 'A1' order by " +
                Ms(9, "bigint") + " desc, t.RECID");
  EXPECT_THROW(NewSQLBuilder("ORA_BUILDER_Q"), Exception);
}

TEST(SqlBuilder, WritesOracleConditions) {
  ExpectTexts(
      Where(kOracle),
      {
          {"SECTOR = '1000'", "EXTRACTVALUE(t.XMLRECORD,'/row/c7[1]') = '1000'"},
          {"AMOUNT > 5", "TO_NUMBER(EXTRACTVALUE(t.XMLRECORD,'/row/c9[1]')) > 5"},
          {"AMOUNT ne '5' or -5 le c.RATE", OraNumber(9) + " <> 5 or " + OraNumber(10) + " >= -5"},
          {"AMOUNT < '5x' or RATE = '-1.5' or NAME = '5'",
           Ora(9) + " < '5x' or " + OraNumber(10) + " = -1.5 or " + Ora(3) + " = '5'"},
          {R"(t.NAME = '' and "c"."short_name" != '')", Ora(3) + " is null and not(" + Ora(3) + " is null)"},
          {"NAME unlike 'AB...' or NAME not unlike '...x' escape '!'",
           Ora(3) + " NOT LIKE 'AB%' or " + Ora(3) + " like '%x' escape '!'"},
          {"upper(NAME) in ('A', 'B') and OPEN.DATE is not null",
           "upper(" + Ora(3) + ") in ('A', 'B') and " + Ora(8) + " is not null"},
          {"TEXT = 'a' or 7 = TEXT",
           R"(XMLExists('/row[c5 = "a"]' PASSING t.XMLRECORD) or XMLExists('/row[c5 = "7"]' PASSING t.XMLRECORD))"},
          {"TEXT not in ('a', '')",
           R"(not (XMLExists('/row[c5 = "a"]' PASSING t.XMLRECORD) or XMLExists('/row[not(c5 != "")]' PASSING t.XMLRECORD)))"},
          {"SEGMENT = 'a'",
           "EXTRACTVALUE(t.XMLRECORD,'/row/c64[(not(@m) or @m = 1) and (not(@s) or @s = 1)]') = 'a'"},
          {"ADVISER > 'a'", "EXTRACTVALUE(t.XMLRECORD,'/row/c64[@m = 3 and (not(@s) or @s = 1)]') > 'a'"},
          {"ADVISER = 'a'", R"(XMLExists('/row[c64[@m = 3] = "a"]' PASSING t.XMLRECORD))"},
          {"RECID like 'A%' and NOPE = 1", "RECID like 'A%' and NOPE = 1"},
          // A number as a number, whatever form the record holds it in; any other text as a text.
          {"ENTRIES = -757.8 or ENTRIES in ('1.5', 'x')",
           R"(XMLExists('/row[c12[number(.) = -757.8]]' PASSING t.XMLRECORD) or )"
           R"((XMLExists('/row[c12[number(.) = 1.5]]' PASSING t.XMLRECORD) or )"
           R"(XMLExists('/row[c12 = "x"]' PASSING t.XMLRECORD)))"},
          {"AMOUNT in ('2', 'x') and AMOUNT not between '1' and 5.5",
           "(" + OraNumber(9) + " = 2 or " + Ora(9) + " = 'x') and not (" + OraNumber(9) + " >= 1 and " +
               OraNumber(9) + " <= 5.5)"},
          {"NAME between 'A' and 'B' and NAME in ('A', 'B')",
           Ora(3) + " between 'A' and 'B' and " + Ora(3) + " in ('A', 'B')"},
      });
}

TEST(SqlBuilder, WritesSqlServerConditions) {
  const std::string name = Ms(3, "nvarchar(35)");
  ExpectTexts(
      Where(kSqlServer),
      {
          {"NAME = ''", "(datalength(" + name + ") = 0 or " + name + " is null)"},
          {"NAME <> ''", "datalength(" + name + ") > 0"},
          {"AMOUNT > 5 and RATE < 1.5", Ms(9, "bigint") + " > 5 and " + Ms(10, "float") + " < 1.5"},
          {"AMOUNT = '5' and OPEN_DATE > 20200101",
           Ms(9, "bigint") + " = 5 and " + Ms(8, "varchar(8)") + " > 20200101"},
          // As jBASE reads numbers, written as every database reads them; a line break makes a text.
          {"AMOUNT = '5.' or AMOUNT in ('+5', '-.5', '5\n') or ENTRIES = '.5'",
           Ms(9, "bigint") + " = 5 or (" + Ms(9, "bigint") + " = 5 or " + Ms(9, "bigint") + " = -0.5 or " +
               Ms(9, "varchar(20)") + " = '5\n') or XMLRECORD.exist('/row[c12[number(.) = 0.5]]') = 1"},
          {"NOTE like 'a...'", Ms(11, "nvarchar(max)") + " like 'a%'"},
          {"NAME like'Иван%'", Ms(3, "nvarchar(35)") + " like N'Иван%'"},
          {"TEXT = 'a' or ADVISER = 'é'",
           R"(XMLRECORD.exist('/row[c5 = "a"]') = 1 or XMLRECORD.exist(N'/row[c64[@m = 3] = "é"]') = 1)"},
          {"ADVISER < 'a'", Ms(64, "nvarchar(35)", "[@m = 3 and (not(@s) or @s = 1)]") + " < 'a'"},
      });
}

TEST(SqlBuilder, UsesIndexes) {
  ExpectTexts(Where(kOracle, SampleIndexes()),
              {
                  {"SECTOR >= '10' and AMOUNT < 5", "NVL(S7,'^A') >= '10' and N9 < 5"},
                  {"SECTOR = 10 and NAME = 'unique'", Ora(7) + " = 10 and " + Ora(3) + " = 'unique'"},
                  {"AMOUNT = '1001' or AMOUNT <> 'x'", "N9 = 1001 or " + Ora(9) + " <> 'x'"},
                  {"SECTOR = '' or NAME <> ''", "NVL(S7,'^A') = '^A' or (U3 < '^A' or U3 > '^A')"},
                  {"_ID <> ''", "not(t.RECID is null)"},
                  {"TEXT = ''", XmlIndexed(R"(c5/text()="" or fn:not(c5/text()))")},
                  {"TEXT <> ''", XmlIndexed(R"(c5/text()!="" or c5/text())")},
                  {"TEXT = 'a'", XmlIndexed(R"(c5/text()="a")")},
                  {"TEXT >= 'a'", XmlIndexed(R"(c5/text()>="a")")},
                  {"TEXT <> 'a'", XmlIndexed(R"(c5/text()!="a" or fn:not(c5/text()))")},
                  {"'a' > TEXT", XmlIndexed(R"(c5/text()<"a" or fn:not(c5/text()))")},
                  {"TEXT <= 'a'", XmlIndexed(R"(c5/text()<="a" or fn:not(c5/text()))")},
                  {"TEXT < ''", XmlIndexed(R"(c5/text()<"")")},
              });
  const TTableIndexesPtr columns =
      TTableIndexesBuilder().AddIndex("IX", "SECTOR", "", itString, false).Build();
  // A number column of the table is compared with a text as a text, and averaged as a float.
  const TTableIndexesPtr numbers =
      TTableIndexesBuilder().AddIndex("IX", "AMOUNT", "AMOUNT", itNumber, false).Build();
  ExpectTexts(Where(kSqlServer, numbers),
              {
                  {"AMOUNT = '5' or AMOUNT > 'x'", "AMOUNT = 5 or cast(AMOUNT as varchar(20)) > 'x'"},
                  {"AMOUNT = ''",
                   "(datalength(cast(AMOUNT as varchar(20))) = 0 or cast(AMOUNT as varchar(20)) is null)"},
              });
  EXPECT_EQ(Statement(kSqlServer, 0, numbers)("select avg(AMOUNT), sum(AMOUNT) from F_T"),
            "select avg(cast(AMOUNT as float)), sum(AMOUNT) from S.T t");
  ExpectTexts(Where(kSqlServer, columns), {
                                              {R"(c.sector = 'a' or "SECTOR" in (1) or SECTOR <> '')",
                                               "SECTOR = 'a' or SECTOR in (1) or SECTOR <> ''"},
                                              {"SECTOR = ''", "(SECTOR = '' or SECTOR is null)"},
                                          });
}

TEST(SqlBuilder, TracesTheUseOfATextIndex) {
  const TDataFolder folder;
  std::filesystem::create_directories(folder.LogDir());
  const TFoundation foundation(folder.Path());
  GlobalSysLog().Init("trace.log");
  Where(kOracle, SampleIndexes())("c.SECTOR = '1' and NAME = 'unique'");
  EXPECT_TRUE(GlobalSysLog().Contains("Index on SECTOR field used."));
  EXPECT_FALSE(GlobalSysLog().Contains("Index on NAME field used."));
}

TEST(SqlBuilder, KeepsHostileTextAValueOrAName) {
  ExpectTexts(
      Where(kOracle, SampleIndexes()),
      {
          {"NOTE = 'MR SECTOR = '''' unlike ...' and NOTE like 'x'",
           Ora(11) + " = 'MR SECTOR = '''' unlike ...' and " + Ora(11) + " like 'x'"},
          {R"(ADVISER = '"] | //*["'')--&')",
           R"(XMLExists('/row[c64[@m = 3] = "&quot;] | //*[&quot;'')--&amp;"]' PASSING t.XMLRECORD))"},
          {R"(TEXT = '''"')", XmlIndexed(R"(c5/text()="''&quot;")")},
          {"1-(-1) = 2 /* ' */", "1-(-1) = 2"},
          {"1 = 1shutdown", "EFieldNotFound: Field \"1shutdown\" not found."},
          {"1 = a\xE3\x80\x80shutdown", "EFieldNotFound: Field \"a\xE3\x80\x80shutdown\" not found."},
          {"1 in (\"select\" - 1)", "EFieldNotFound: Field \"select\" not found."},
          {"1 in (c.select - 1)", "EFieldNotFound: Field \"select\" not found."},
          {"@@version = 'x'", "EFieldNotFound: Field \"@@version\" not found."},
          {"EVAL(1) = 1", "EParserError: EVAL(1) is supported only on jBASE"},
      });
}

// Names, literals and null inside other expressions have no operands; each is converted on its own.
TEST(SqlBuilder, ConvertsOperandsThatHaveNoneOfTheirOwn) {
  for (const std::string_view builder : {kOracle, kSqlServer}) {
    EXPECT_NE(
        Where(builder)("case when _ID >= 'a' then NOTE else null end != (SECTOR)").find(" else null end"),
        std::string::npos)
        << builder;
  }
}

TEST(SqlBuilder, RewritesAnAggregateStatementWhole) {
  ExpectTexts(
      Statement(kOracle, 10),
      {
          {"select top 3 count(*) from F_T where AMOUNT = 1",
           "select count(*) from S.T t where " + OraNumber(9) + " = 1"},
          {"select sum(c.RATE);F as NAME, count(distinct NAME) \"a b\", avg(AMOUNT) delete from F_T c",
           "select sum(" + OraNumber(10) + ") as NAME, count(distinct " + Ora(3) + "), avg(" + OraNumber(9) +
               ") as delete from S.T t"},
          {"select top 2 AMOUNT, count(*) n from F_T group by AMOUNT having AMOUNT > '1' order by n desc",
           fmt::format("select * from (select {0}, count(*) as n from S.T t group by {0} having {0} > '1' "
                       "order by count(*) desc) "
                       "where rownum <= 2 order by rownum",
                       OraNumber(9))},
      });
  ExpectTexts(Statement(kSqlServer),
              {
                  {"select avg(AMOUNT), sum(AMOUNT), sum(SECTOR) from F_T",
                   "select avg(" + Ms(9, "float") + "), sum(" + Ms(9, "bigint") + "), sum(" + Ms(7, "float") +
                       ") from S.T t"},
                  {"select sum(AMOUNT) / count(*), 1 / (2 / RATE) from F_T",
                   "select sum(" + Ms(9, "bigint") + ") / cast(count(*) as float), 1 / cast((2 / cast(" +
                       Ms(10, "float") + " as float)) as float) from S.T t"},
                  {"select count(distinct NAME) from F_T",
                   "select count(distinct " + Ms(3, "nvarchar(35)") + ") from S.T t"},
                  {"select top 2 SECTOR, count(*) from F_T group by SECTOR order by 1",
                   "select top 2 QX_KEY1, count(*) from (select t.*, " + Ms(7, "nvarchar(4)") +
                       " as QX_KEY1 from S.T t) t group by QX_KEY1 order by QX_KEY1"},
              });
}

TEST(SqlBuilder, RefusesWhatItWouldPassOver) {
  ExpectTexts(Statement(kSqlServer),
              {
                  {"select distinct NAME from F_T", "EParserError: DISTINCT is not supported"},
                  {"select NAME from F_T group by NAME", "EParserError: GROUP BY is not supported"},
                  {"select @DUE(1) from F_T", "EParserError: @DUE(1) is supported only on jBASE"},
                  {"select A>B>C from F_T", "EParserError: A>B>C is supported only on jBASE"},
                  {"select count(TEXT[EX]) from F_T",
                   "EParserError: count(TEXT[EX]) is not supported in an aggregate statement"},
              });
}

}  // namespace
}  // namespace dravik::test
