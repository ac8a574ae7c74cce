#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/regex.h"
#include "tests/support/bank/bank_engine.h"
#include "tests/support/bank/running_bank.h"
#include "tests/support/places.h"

namespace dravik::test {
namespace {

std::vector<std::string> Examples() {
  const std::string page = ReadFile(SourceFolder() / "docs" / "sql.md");
  const TRegex block("```sql\n(.*?)```", roDotAll);
  std::vector<std::string> examples;
  for (auto match = block.Match(page); match; match = block.Match(page, match->FPosition + 1)) {
    examples.emplace_back(match->Group(1));
  }
  return examples;
}

// A column that is NULL throughout shows nothing, and is how a wrong type or a wrong field number looks.
TEST(DocumentedSql, EveryExampleGivesValuesInEveryColumn) {
  const std::vector<std::string> examples = Examples();
  ASSERT_FALSE(examples.empty());
  const TRunningBank bank;
  TBankEngine engine(bank.Host());
  for (const std::string& sql : examples) {
    const TQueryResult result = engine.Run(sql);
    EXPECT_EQ(result.FStatus, jsFinished) << sql << result.FReason;
    for (std::size_t column = 0; column < result.FColumns.size(); ++column) {
      EXPECT_TRUE(std::ranges::any_of(result.FRows, [&](const TRow& aRow) { return aRow[column] != kNull; }))
          << sql << result.FColumns[column];
    }
  }
}

}  // namespace
}  // namespace dravik::test
