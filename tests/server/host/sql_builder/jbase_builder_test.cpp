#include "server/host/sql_builder_jbase.h"
#include "tests/support/sample_columns.h"
#include "tests/support/text_cases.h"

namespace dravik::test {
namespace {

// What aGetter gives for aStatement with the case's text in place of its "{}".
auto Piece(std::string (TSQLBuilderJbase::*aGetter)() const, std::string aStatement) {
  return [=](const std::string& aText) {
    TSampleInfoProvider info;
    return (TSQLBuilderJbase(ReplaceAll(aStatement, "{}", aText), info).*aGetter)();
  };
}

TEST(JbaseBuilder, WritesTheCondition) {
  ExpectTexts(Piece(&TSQLBuilderJbase::GetWhere, "select NAME from T c where {}"),
              {
                  {"CUSTOMER_ID = 5 and _id like 'AB%C%'", "CUSTOMER.ID = 5 AND @ID LIKE 'AB...C...'"},
                  {"SECTOR in (1000, 2000)", "SECTOR =1000  2000"},
                  {"A IN ('x,)','y''s')", "A ='x,)' 'y''s'"},
                  {"A in (1,2) and (B = 3)", "A =1 2 AND (B = 3)"},
                  {"A like 'x%' and B = '5% in (a_b)'", "A LIKE 'x...' AND B = '5% in (a_b)'"},
                  {"A like '%.x.%' or A like 'x....'", "A LIKE '....x.':'...' OR A LIKE 'x.':'...'"},
                  {"A not in (1,2) or B not like '%x'", "NOT (A =1 2) OR NOT (B LIKE '...x')"},
                  {"A unlike 'x%' and A not unlike 'y...'", "A UNLIKE 'x...' AND NOT (A UNLIKE 'y...')"},
                  {"not(a)ge -1 and b != 2 or c is not null and d between 1 and 2",
                   "NOT A GE -1 AND B <> 2 OR NOT (C = '') AND (D >= 1 AND D <= 2)"},
                  {R"("c"."OPEN_DATE" > 1 and c.@id = 'a' and "short_name" = OPEN.DATE)",
                   "OPEN.DATE > 1 AND @ID = 'a' AND SHORT.NAME = OPEN.DATE"},
                  {R"(EVAL(Name:"-":SECTOR) = 'X')", R"(EVAL'NAME:"-":SECTOR' = 'X')"},
                  {R"(eval(_id:'a_b':"'c":open_date) = 'x')", R"(EVAL'@ID:''a_b'':"''c":OPEN.DATE' = 'x')"},
                  {"A not between 1 and 2 or A is null", "NOT (A >= 1 AND A <= 2) OR A = ''"},
                  {"A = 5 -1", "A = 5 - 1"},
                  {"1 = 0", "1 = 0"},
                  {R"("NAME = 1 OR NAME" = 2)", R"(EFieldNotFound: Field "NAME = 1 OR NAME" not found.)"},
                  {"A like 'x!%' escape '!'", "EParserError: ESCAPE is not supported on jBASE"},
              });
}

TEST(JbaseBuilder, WritesTheSortClauses) {
  ExpectTexts(
      Piece(&TSQLBuilderJbase::GetOrderBy, "select SECTOR as s, EVAL(a_b) e, * from T order by {}"),
      {
          {"NAME desc, OPEN_DATE", "BY-DSND NAME BY OPEN.DATE"},
          {"s, e desc, 3", "BY SECTOR BY-DSND EVAL'A.B' BY @ID"},
          {"upper(NAME)", "EParserError: ORDER BY upper(NAME) is supported only in an outer statement"},
      });
}

TEST(JbaseBuilder, DescribesUserDefinedFields) {
  ExpectTexts(Piece(&TSQLBuilderJbase::GetUDFInfo, "select {} from T c"),
              {
                  {"NAME", ""},
                  {"@DISCOUNT(CUSTOMER, 'X', 5)", "DISCOUNT_$_#1_$_X_$_5"},
                  {"@a, NAME, @B.C(c.@ID, 'NAME', -1.5, '', ' a,b''', '$', ADVISER, word)[EX] \"(x)\"",
                   "A_$$_B.C_$_#0_$_NAME_$_-1.5_$__$_ a,b'_$_$_$_#64.3_$_word"},
                  {"@A('x_$_y')", "EParserError: \"x_$_y\" cannot be passed to the host"},
                  {"@A('$$', 1)", "EParserError: \"A_$_$$_$_1\" cannot be passed to the host"},
                  {"@A('#3')", "EParserError: \"#3\" cannot be passed to the host"},
                  {"@A(AMOUNT + 1)", "EParserError: Argument AMOUNT + 1 is neither a column nor a constant"},
              });
}

TEST(JbaseBuilder, DescribesLinksEvalsAndTableArguments) {
  ExpectTexts(Piece(&TSQLBuilderJbase::GetLinkFieldsInfo, "select {} from T c"),
              {
                  {"c.SECTOR>SECTOR>DESCRIPTION[EX] d, NAME, SEGMENT>U_V>ADVISER",
                   "7_$_FBNK.SECTOR_$_3_$$_64.1_$_U.V_$_64.3"},
                  {"NOPE>SECTOR>DESCRIPTION", "EFieldNotFound: Field \"NOPE\" not found."},
                  {"SECTOR>SECTOR>NOPE", "EFieldNotFound: Field \"SECTOR>NOPE\" not found."},
              });
  ExpectTexts(Piece(&TSQLBuilderJbase::GetEvalFieldsInfo, "select {} from T"),
              {{R"(EVAL(Name:"-"), NAME, EVAL(2 * (a + 1));I x)", R"(Name:"-"_$$_2 * (a + 1))"}});
  ExpectTexts(Piece(&TSQLBuilderJbase::GetSPInfo, "select * from {}"),
              {{"T", ""}, {"@R()", ""}, {"@R('a, (b', Eur,-5)", "a, (b_$_Eur_$_-5"}});
}

TEST(JbaseBuilder, RefusesWhatAHostWouldPassOver) {
  ExpectTexts(Piece(&TSQLBuilderJbase::GetWhere, "select {}"),
              {
                  {"distinct NAME from T", "EParserError: DISTINCT is not supported"},
                  {"count(*) from T group by NAME", "EParserError: GROUP BY is not supported"},
                  {"sum(AMOUNT) / 2 from T", "EParserError: sum(AMOUNT) / 2 is not supported on jBASE"},
                  {"sum(TEXT[EX]) from T", ""},
                  {"sum(TEXT[VN]) from T", "EParserError: sum(TEXT[VN]) is not supported on jBASE"},
                  {"count(TEXT[EX]) from T", "EParserError: count(TEXT[EX]) is not supported on jBASE"},
                  {"sum(TEXT[2]) from T", "EParserError: sum(TEXT[2]) is not supported on jBASE"},
              });
}

}  // namespace
}  // namespace dravik::test
