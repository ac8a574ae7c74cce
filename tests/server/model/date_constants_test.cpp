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
      {"OPENED between '2024-01-01' and '20241231'", "OPENED between '20240101' and '20241231'"}};
  const std::string select = "select NOTE[EX] from T t where ";
  for (const auto& [written, stored] : cases)
    EXPECT_EQ(WithStoredDates(select + written, kFields), select + stored);
}

TEST(DateConstants, AreRefusedWhereATimeIsInvolved) {
  EXPECT_EQ(ErrorOf([] { WithStoredDates("select * from T where CHANGED > '2024-06-28'", kFields); }),
            "EParserError: Compare CHANGED with a value in the form YYMMDDHHNN, not '2024-06-28'");
  EXPECT_THROW(WithStoredDates("select * from T where OPENED > '2024-06-28 12:00'", kFields), EParserError);
}

}  // namespace
}  // namespace dravik::test
