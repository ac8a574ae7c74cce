#include <gmock/gmock.h>

#include "platform/ascii.h"
#include "server/sql/sql_parser.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/text_cases.h"

namespace dravik::test {
namespace {

using namespace std::string_literals;

std::string InnerAndOuter(const TSQLParser& aParser) {
  return aParser.Statement() + (aParser.OuterStatement().empty() ? "" : " | ") + aParser.OuterStatement();
}

std::string Statements(const std::string& aSQL) {
  return InnerAndOuter(TSQLParser(aSQL));
}

// Each field as kind:name:alias, then its constant and its tags.
std::string Fields(const std::string& aSelectList) {
  const TSQLParser parser("select " + aSelectList + " from T x");
  std::vector<std::string> fields;
  for (const TField& field : parser.Fields()) {
    std::string text = fmt::format("{}:{}:{}", FieldKindName(field.FieldKind()).substr(2), field.FieldName(),
                                   field.FieldAlias());
    if (field.FieldKind() == fkConst) text += '=' + field.ConstValue();
    for (std::size_t tag = 0; tag < field.TagCount(); ++tag) text += '[' + field.Tag(tag) + ']';
    fields.push_back(text);
  }
  return Join(fields, " ");
}

std::string Refusal(const std::string& aSQL) {
  return ReplaceAll(ErrorOf([&] { TSQLParser{aSQL}; }), "EParserError: ", "");
}

TEST(Parser, PutsTheStatementOnOneLineWithoutComments) {
  ExpectTexts(Statements, {
                              {" select a\nfrom\tT\r\nwhere b = 1 ;; ", "select a  from T  where b = 1"},
                              {"-- one\nselect a\n  -- two\nfrom T -- three", "select a  from T"},
                              {"select a from T -- it's all\nwhere b = 1", "select a from T   where b = 1"},
                              {"select/* from ' */a from T", "select a from T"},
                              {"select\xC3\x82\xC2\xA0"
                               "a from\xC2\xA0T",
                               "select a from T"},
                              {"select a from T where b = '-- x\n\t/*;F [EX] fetch first 1'",
                               "select a from T where b = '-- x\n\t/*;F [EX] fetch first 1'"},
                          });
}

TEST(Parser, WritesFetchFirstAsTop) {
  ExpectTexts(
      Statements,
      {
          {"select a from T fetch first 10 rows only", "select TOP 10 a from T"},
          {"select top 20 a from T fetch first 10 rows only", "select top 10 a from T"},
          {"select top 5 a from T fetch first 10 rows only", "select top 5 a from T"},
          {"select*from T order by a fetch first row only", "select TOP 1 *from T order by a"},
          {"select distinct a from (select a from T fetch first 9 rows only) x fetch first 2 rows only",
           "select TOP 9 a from T | select distinct TOP 2 a from ($$) x"},
      });
  EXPECT_EQ(TSQLParser("select top 10 A from T").Top(), 10);
  EXPECT_EQ(TSQLParser("select top (7) A from T").Top(), 7);
  EXPECT_EQ(TSQLParser("select top 99999999999 A from T").Top(), std::numeric_limits<int>::max());
  EXPECT_EQ(TSQLParser("select top, A from T").Fields().size(), 2u);
}

TEST(Parser, TopZeroSelectsNoRecord) {
  ExpectTexts(
      Statements,
      {
          {"select top 0 a from T x order by a", "select top 0 a from T x where 1 = 0 order by a"},
          {"select top 5 a from T where b = 1 fetch first 0 rows only", "select top 0 a from T where 1 = 0"},
          {"select top 0 * from (select a from T)",
           "select TOP 0 a from T where 1 = 0 | select top 0 * from ($$)"},
          {"select top 0 * from ($$)", "select top 0 * from ($$)"},
          {"select top 0 count(*) from T", "select top 0 count(*) from T"},
      });
}

TEST(Parser, KnowsAConditionThatNoRecordMeets) {
  const std::pair<const char*, bool> cases[] = {
      {"1 = 0", true},
      {"1=0", true},
      {"((1 = 0))", true},
      {"0 = 1.0", true},
      {"2 < 1", true},
      {"not 1 = 1", true},
      {"not (0 <> 1)", true},
      {"a = 1 and 1 = 0", true},
      {"1 = 0 and (a = 1 or b = 2)", true},
      {"1 = 0 or 2 = 3", true},
      {"1 = 0 or 1 = 1 and 1 = 0", true},
      {"1 = 0 or a = 1", false},
      {"1 = 0 and a = 1 or 1 = 1", false},
      {"not not 1 = 0 or 1 = 1", false},
      {"1 = 1", false},
      {"'a' = 'b'", false},
      {"a = 0", false},
      {"1 + 1 = 3", false},
      {"case when 1 = 0 then 1 else 0 end = 1", false},
  };
  for (const auto& [where, isNever] : cases)
    EXPECT_EQ(TSQLParser(fmt::format("select a from T where {}", where)).SelectsNothing(), isNever) << where;
  EXPECT_FALSE(TSQLParser("select a from T").SelectsNothing());
  EXPECT_TRUE(TSQLParser("select top 0 a from T").SelectsNothing());
}

TEST(Parser, FoldsAnOuterCountOrTop) {
  ExpectTexts(Statements,
              {
                  {"select top 5 * from (select a from T)", "select TOP 5 a from T"},
                  {"select top 5 * from (select top 3 a from T)", "select TOP 3 a from T"},
                  {"select top 2 x.* from (select top 3 a from T) x", "select TOP 2 a from T"},
                  {"select * from (select a from T) fetch first 4 rows only", "select TOP 4 a from T"},
                  {"select top 5 * from (select a[EX] from T)",
                   "select TOP 5 a[EX] from T | select top 5 * from ($$)"},
                  {"select top 5 * from (select a[vn] from T)",
                   "select TOP 5 a[vn] from T | select top 5 * from ($$)"},
                  {"select count(*) as n from (select a, b from T where c = 1)",
                   "select count(*) as n from T where c = 1"},
                  {"select count(*) from (select a from T y where y.c = 1 order by a) x",
                   "select count(*) from T y where y.c = 1"},
              });
}

TEST(Parser, KeepsAnOuterStatementThatChangesTheResult) {
  const std::initializer_list<std::pair<std::string, std::string>> cases = {
      {"select * from ($$) where a > 1", "select a, b from FBNK.CUSTOMER where x = ')'"},
      {"select count(*) from ($$) x where a = 1", "select a from T"},
      {"select count(*) from ($$) x group by a", "select a from T"},
      {"select count(a) from ($$) x", "select a from T"},
      {"select count(*) + 1 from ($$) x", "select a from T"},
      {"select count(*) from ($$) x", "select top 3 a from T"},
      {"select count(*) from ($$) x", "select a[ex2] from T"},
      {"select count(*) from ($$) x", "select sum(a) from T"},
      {"select count(*) from ($$) x", "select distinct a from T"},
      {"select top 5 * from ($$) x order by b", "select a, b from T"},
      {"select top 5 * from ($$) x where b = 1", "select a, b from T"},
      {"select top 5 a from ($$) x", "select a, b from T"},
      {"select distinct top 5 * from ($$) x", "select a from T"},
  };
  for (const auto& [outer, inner] : cases) {
    EXPECT_EQ(Statements(ReplaceAll(outer, "$$", inner)), inner + " | " + outer);
  }
  EXPECT_EQ(InnerAndOuter(TSQLParser("select count(*) from (select a from T)", true)),
            "select a from T | select count(*) from ($$)");
  EXPECT_EQ(InnerAndOuter(TSQLParser("select top 2 * from (select a from T)", true)),
            "select TOP 2 a from T | select top 2 * from ($$)");
}

TEST(Parser, LogsTheStatements) {
  const TCapturedLog log(llDebug);
  Statements("select a\tfrom (select a from T) x");
  EXPECT_EQ(log.Text(),
            "Parsing query: select a from (select a from T) x\nInner query: select a from T\n"
            "Outer query: select a from ($$) x\n");
}

TEST(Parser, ReadsTheTable) {
  ExpectTexts(
      [](const std::string& aFrom) {
        const TTable table = TSQLParser("select a from " + aFrom).Table();
        return table.FTablePrefix + '|' + table.FTableName + '|' + table.FAlias;
      },
      {{"\"fbnk_customer\" as \"c\"", "|FBNK_CUSTOMER|c"},
       {"FBNK.CUSTOMER$HIS h", "|FBNK.CUSTOMER$HIS|h"},
       {"f.spf", "|F.SPF|"},
       {"bank.dbo.F_CUSTOMER#HIS", "bank.dbo.|F_CUSTOMER#HIS|"},
       {"FUND.F_SPF", "FUND.|F_SPF|"},
       {"\"bank\".\"F.SPF\"", "bank.|F.SPF|"},
       {"@Part.Name", "|@Part.Name|"},
       {"@Rates ('e)ur', 5) r", "|@Rates('e)ur', 5)|r"}});
}

TEST(Parser, ReadsKindsNamesAndAliases) {
  ExpectTexts(
      Fields,
      {
          {"NAME, name, NAME_1, NAME",
           "TableField:NAME:NAME TableField:NAME:NAME_1 TableField:NAME_1:NAME_1_1 TableField:NAME:NAME_2"},
          {"*, x.*, x.a b, \"x\".\"c\" as \"d \"\"e\", T.f",
           "TableField:*: TableField:*: TableField:A:B TableField:C:D \"E TableField:F:F"},
          {"@ID, @id as K, x.@ID[VN], \"@ID\"",
           "TableField:@ID:@ID TableField:@ID:K TableField:@ID:@ID_1[VN] TableField:@ID:@ID_2"},
          {"'abc' as X, 12, -1.5, 'O''Brien; sum(A)'",
           "Const::X=abc Const::FIELD2=12 Const::FIELD3=-1.5 Const::FIELD4=O'Brien; sum(A)"},
          {"@MY.UDF(1), @name (1, 'a>b>c'), @NOW, \"@X(1)\"",
           "UDF:MY.UDF:MY_UDF UDF:NAME:NAME UDF:NOW:NOW UDF:X:X"},
          {"CUSTOMER>F.SECTOR>short.name[EX] , \"A>B>C\" d", "Link:SHORT.NAME:SHORT_NAME[EX] Link:C:D"},
          {"EVAL(Name:\"-)\":A[EX]), eval (1 > 2);I as e", "Eval:Name:\"-)\":A[EX]:FIELD1 Eval:1 > 2:E[I]"},
          {"count(*), COUNT (1), sum(x.amount) s, avg(a;F), round(sum(b) / count(*), 2)",
           "AggCnt:*:FIELD1 AggCnt:*:FIELD2 AggSum:AMOUNT:S AggAvg:A:FIELD4[F] AggSum:B:FIELD5"},
          // None of these is a constant or an aggregate.
          {"1 + a, 'a' || b, checksum(a)", "TableField::FIELD1 TableField::FIELD2 TableField::FIELD3"},
      });
  EXPECT_TRUE(HasAggregates("select a, count(*) from T"));
  EXPECT_FALSE(HasAggregates("select count(*) from (select top 1 a from T)"));
}

TEST(Parser, ReadsTags) {
  ExpectTexts(Fields, {
                          {"TEXT[EX,-1]", "TableField:TEXT:TEXT[EX][n1]"},
                          {"TEXT [ ex , ex ] t", "TableField:TEXT:T[EX2]"},
                          {"AMOUNT;F,NAME;C.50 n", "TableField:AMOUNT:AMOUNT[F] TableField:NAME:N[C.50]"},
                          {"\"A\"[ex];d.yymmdd", "TableField:A:A[EX][d.yymmdd]"},
                          {"'1'[c.5]", "Const::FIELD1=1[C.5]"},
                      });
  EXPECT_EQ(TSQLParser("select A[ex,c.5] as B from T").Fields()[0].AsString(), "A_$_EX_C_$$_5 as B");
}

TEST(Parser, GivesClausesAsWritten) {
  for (const std::string where : {
           "EVAL(A:\"'\":B) = 'it''s' or not (a eq 1 and b NE -2.5e3)",
           "a not between 1 and 2 and b is not null and c not in (1, 'x') and d unlike 'a...' escape '!'",
           "case when a > 1 then f(b, 2) * -c else cast(d as decimal(9, 2)) || e end",
           "b != case a when 1 then null end",
           "\"order\" = 'select; union' and 1ST_NAME = GRÖSSE and END = 1",
       }) {
    const TSQLParser parser("select a from T where " + where + " order by a desc,  b");
    EXPECT_EQ(parser.Where(), where);
    EXPECT_EQ(parser.OrderBy(), "a desc,  b");
  }
}

TEST(Parser, RefusesWhatIsNotOneSelectOverOneTable) {
  ExpectTexts(Refusal,
              {
                  {"", "Only SELECT statement is supported"},
                  {"update T set a = 1", "Only SELECT statement is supported"},
                  {"select a from T union select a from U", "UNION is not suported"},
                  {"select a from T t left join U on 1 = 1", "JOIN is not supported"},
                  {"select a from (select a from T) join U", "JOIN is not supported"},
                  {"select a from T, U", "Do not support SELECT from multiple tables."},
                  {"select 1", "Missing source table"},
                  {"select a from where b = 1", "Missing source table"},
                  {"select from T", "Fields not specified"},
                  {"select a from (select a from (select a from T))", "Only one derived table is supported"},
                  {"select a[EX] from (select a from T)", "a[EX] is not supported in an outer statement"},
                  {"select a from T; drop table x", "Syntax error near \";\""},
                  {"select a from T where 1=1 drop table x", "Syntax error near \"drop\""},
                  {"select a from (select a from T where 1=1 drop table x)", "Syntax error near \"drop\""},
                  {"select a from T where a = 1) or (1 = 1", "Syntax error near \")\""},
                  {"select a from T limit 5", "Syntax error near \"limit\""},
                  {"select a from T fetch first 5 rows with ties", "Syntax error near \"with\""},
                  {"select a from T where a[2] = 1", "Syntax error near \"[2]\""},
                  {"select a from T where a = q'[x]'", "Syntax error near \"'[x]'\""},
                  {"select a from T where 1exec('x') = 1", "Syntax error near \"1exec\""},
                  {"select a from T where a in (select b from U)", "Sub-queries are not supported"},
                  {"select a from T where exists (select 1 from U)", "Sub-queries are not supported"},
                  {"select a from T order by (select 1)", "Sub-queries are not supported"},
                  {"select a from T where a =", "Unexpected end of statement"},
                  {"select a from T where a = 'x''", "Quote is not closed"},
                  {"select a from T /* where", "Comment is not closed"},
                  {"select a[EX from T", "Square bracket is not closed"},
                  {"select EVAL((a) from T", "Bracket is not closed"},
                  {"select a from T where a = ?", "Unexpected character \"?\""},
                  {"select a from T where a = 'x\0'"s, "Unexpected NUL character"},
              });
}

TEST(Parser, BoundsDepthButNotLength) {
  const auto repeated = [](std::string_view aText) {
    return ReplaceAll(std::string(50'000, '.'), ".", aText);
  };
  for (const std::string_view opening : {"(", "f(", "case when ", "a in ("}) {
    EXPECT_EQ(Refusal("select a from T where " + repeated(opening)), "Expression is nested too deeply");
  }
  for (const std::string_view link : {"not ", "- ", "a = 1 or ", "a + "}) {
    EXPECT_EQ(Refusal("select a from T where " + repeated(link) + "a = 1"), "no error");
  }
}

TEST(Parser, RefusesGroupingByNameWhenAsked) {
  ExpectTexts([](const std::string& aSQL) { return ErrorOf([&] { TSQLParser(aSQL).RefuseGrouping(); }); },
              {{"select all a from T", "no error"},
               {"select top 1 distinct a from T", "EParserError: DISTINCT is not supported"},
               {"select count(distinct a) from T", "EParserError: DISTINCT is not supported"},
               {"select a from T group by a", "EParserError: GROUP BY is not supported"},
               {"select count(*) from T having count(*) > 1", "EParserError: HAVING is not supported"}});
}

TEST(Parser, WritesAnOuterStatementInPlainSql) {
  const TSQLParser outer(
      "select top 5 x.@ID;C.9 @k, *, sum(b[F]) from ($$)x where b <> 'b' group by x.@ID having count(*) > 1");
  EXPECT_EQ(
      outer.UpdatedStatement("Data", [](const TExpression& aColumn) { return '<' + aColumn.FText + '>'; }),
      R"(select <@ID> "@k", <*>, sum(<b>) from Data x where <b> <> 'b' group by <@ID> having count(*) > 1)");
}

TEST(Parser, SortsByWhatAnAliasOrPositionStandsFor) {
  ExpectTexts(
      [](const std::string& aOrderBy) {
        const TSQLParser parser("select a as b, *, 5 c, d[EX] as d, e[2] f, @U u from T x order by " +
                                aOrderBy);
        std::string keys;
        for (const TOrderItem& key : parser.SortKeys({"S1", "S2"})) {
          keys += key.FExpression.FText + (key.FIsAscending ? "+" : "-");
        }
        return keys;
      },
      {{"b desc, x.b, d asc", "a-b+d+"},
       {"1, 3 desc, c, 4", "a+S2-"},
       {"0", "EParserError: ORDER BY position 0 is not in the select list"},
       {"8", "EParserError: ORDER BY position 8 is not in the select list"},
       {"f", "EParserError: ORDER BY f is supported only in an outer statement"},
       {"7", "EParserError: ORDER BY 7 is supported only in an outer statement"}});
}

}  // namespace
}  // namespace dravik::test
