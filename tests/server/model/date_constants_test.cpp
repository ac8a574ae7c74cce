#include "server/model/date_constants.h"

#include <gtest/gtest.h>

#include "server/sql/parser_error.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

const TT24Fields kFields({{"NOTE", 1, ftVarchar}, {"OPENED", 2, ftDate}, {"CHANGED", 3, ftDateTime}});

TEST(DateConstants, AreWrittenAsStoredBesideADateColumnOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"'2024-06-28' <= t.OPENED or NOTE = '2024-06-28'", "'20240628' <= t.OPENED or NOTE = '2024-06-28'"},
      {"not (OPENED in ('2024-06-28', 20240629, ''))", "not (OPENED in ('20240628', 20240629, ''))"},
      {"OPENED between '2024-01-01' and '20241231'", "OPENED between '20240101' and '20241231'"},
      // Brackets around either side.
      {"(OPENED) = ('2024-06-28') or ((('2024-06-29'))) < (t.OPENED)",
       "(OPENED) = '20240628' or '20240629' < (t.OPENED)"},
      // A pattern as results show a date, whole, as a prefix or as a suffix; one as stored stays.
      {"OPENED like '2024-06%' or OPENED not like '2024-__-01'",
       "OPENED like '202406%' or OPENED not like '2024__01'"},
      {"OPENED like '%-12-31' or OPENED like '199%' or (OPENED) unlike '%0101'",
       "OPENED like '%1231' or OPENED like '199%' or (OPENED) unlike '%0101'"},
      {"NOTE like '2024-06%' or OPENED like NOTE", "NOTE like '2024-06%' or OPENED like NOTE"},
      {"NOTE = 'x' group by NOTE having max(OPENED) >= '2024-06-28'",
       "NOTE = 'x' group by NOTE having max(OPENED) >= '20240628'"}};
  const std::string select = "select NOTE[EX] from T t where ";
  for (const auto& [written, stored] : cases)
    EXPECT_EQ(WithStoredDates(select + written, kFields), select + stored);
}

TEST(DateConstants, AreRefusedWhereTheyCannotBeWrittenAsStored) {
  EXPECT_EQ(ErrorOf([] { WithStoredDates("select * from T where CHANGED > '2024-06-28'", kFields); }),
            "EParserError: Compare CHANGED with a value in the form YYMMDDHHNN, not '2024-06-28'");
  EXPECT_EQ(
      ErrorOf([] { WithStoredDates("select * from T where OPENED like '%-06-%'", kFields); }),
      "EParserError: A pattern for OPENED is written '20240628' as stored, or as the start or the end of "
      "'2024-06-28', not '%-06-%'");
  EXPECT_EQ(
      ErrorOf([] { WithStoredDates("select * from T where substr(OPENED, 1, 7) = '2024-06'", kFields); }),
      "EParserError: '2024-06' meets OPENED inside an expression, where it cannot be read as a date; "
      "compare the column itself or write the date as stored ('20240628')");
  const std::string refused[] = {"OPENED > '2024-06-28 12:00'",
                                 "CHANGED like '2024-06%'",
                                 "OPENED like '20-24%'",
                                 "OPENED = '2024-06'",
                                 "OPENED like '2024-06-01-%'",
                                 "OPENED like '2024-06%' escape '!'",
                                 "OPENED || '' = '2024-06-28'",
                                 "OPENED > '2024-06-28' || ''",
                                 "coalesce(OPENED, NOTE) in ('2024-06-28')"};
  for (const std::string& condition : refused)
    EXPECT_THROW(WithStoredDates("select * from T where " + condition, kFields), EParserError) << condition;
}

}  // namespace
}  // namespace dravik::test
