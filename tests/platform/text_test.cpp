#include <gmock/gmock.h>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/regex.h"
#include "platform/unicode.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

TEST(Ascii, ParsesOnlyWholeNumbersThatFit) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"12", 12}, {" -3", -3}, {"+7", 7},   {"2147483647", 2147483647},  {"2147483648", {}}, {"", {}},
      {"1 ", {}}, {"+-1", {}}, {"1.0", {}}, {"99999999999999999999", {}}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseInt(text), expected) << text;
}

TEST(Ascii, LeavesUtf8Alone) {
  EXPECT_EQ(UpperCase("müller"), "MüLLER");
  EXPECT_EQ(Trim("\t à \r\n"), "à");
  EXPECT_EQ(TrimUpTo("\"name\"", '"'), "name");
  EXPECT_EQ(QuotedStr("O'Bé"), "'O''Bé'");
  EXPECT_THAT(Split("a,,b,", ','), testing::ElementsAre("a", "", "b", ""));
}

TEST(Unicode, ConvertsBothWaysAndReplacesWhatIsIllFormed) {
  EXPECT_EQ(UTF8ToUnicode("aé€😀"), u"aé€😀");
  EXPECT_EQ(UnicodeToUTF8(u"aé€😀"), "aé€😀");
  EXPECT_EQ(UnicodeToUTF8(std::u16string{0xD800, u'x'}), "\uFFFDx");
  EXPECT_EQ(UTF8ToUnicode("\xE9x"), u"\uFFFDx");
  for (const char* text :
       {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "\x80", "\xFE"}) {
    EXPECT_FALSE(IsValidUtf8(text)) << ToHex(text);
  }
  EXPECT_EQ(Windows1252ToUtf8("\x80\xFC"), "€ü");
  EXPECT_EQ(UpperCaseUtf8("zürich ж"), "ZÜRICH Ж");
}

TEST(Encodings, RoundTripAndRefuseDamage) {
  for (const char* text : {"", "a", "ab", "abc", "\xFF\xFE\xFD\xFC"}) {
    EXPECT_EQ(FromBase64(ToBase64(text)), text);
    EXPECT_EQ(FromHex(ToHex(text)), text);
  }
  for (const char* text : {"YQ", "Y=Q=", "Y!==", "===="}) EXPECT_EQ(FromBase64(text), std::nullopt) << text;
  for (const char* text : {"A", "0G", "-1"}) EXPECT_EQ(FromHex(text), std::nullopt) << text;
  EXPECT_EQ(ToHex(Md5("abc")), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Regex, FindsGroupsAlsoBehindBytesThatAreNotUtf8) {
  const auto match = TRegex(R"((x)?r(\d+))", roIgnoreCase).Match("\xFE R15.0");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->FPosition, 2U);
  EXPECT_EQ(match->Group(1), "");
  EXPECT_EQ(match->Group(2), "15");
  EXPECT_THAT(ErrorOf([] { TRegex("("); }), testing::StartsWith("ERegexError: Invalid pattern \"(\""));
}

}  // namespace
}  // namespace dravik::test
