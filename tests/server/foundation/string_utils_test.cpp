#include "server/foundation/string_utils.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

TEST(StringUtils, GuessesTheEncodingOfBytes) {
  EXPECT_EQ(ToUnicode("\xC3\xA9"), "é");
  EXPECT_EQ(ToUnicode("\xE9"), "é");
  EXPECT_EQ(ToUnicode("\t\xC3\xA9"), "\tÃ©");
}

TEST(StringUtils, CountsEmptyWords) {
  EXPECT_EQ(ExtractWordAt("a._b", 3, "._"), "b");
  EXPECT_EQ(ExtractWordAt("a..b", 2, "."), "");
  EXPECT_EQ(ExtractWordAt("a", 2, "."), "");
}

TEST(StringUtils, MatchesWholeTexts) {
  for (const char* text : {"1", "-1.", "+1.50"}) EXPECT_TRUE(IsNumberText(text)) << text;
  for (const char* text : {"", "-", ".5", "1.2.3", "1e3"}) EXPECT_FALSE(IsNumberText(text)) << text;
  EXPECT_TRUE(RegExIsExactMatch("N2", R"(n?\d+)"));
  EXPECT_FALSE(RegExIsExactMatch("ab", "a|ab")) << "only the first match counts";
  EXPECT_EQ(RegExFirstGroup("B", "(a)|(b)", {1, 2}), "B");
}

}  // namespace
}  // namespace dravik::test
