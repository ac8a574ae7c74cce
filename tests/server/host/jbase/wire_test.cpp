#include <gmock/gmock.h>

#include "server/host/wire/reply.h"
#include "server/host/wire/request.h"
#include "tests/support/bank/scripted_peer.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"

namespace dravik::test {
namespace {

using namespace std::string_literals;

// Hands the bytes over three at a time, so that every field arrives in pieces.
std::string Read(std::string_view aBytes) {
  return ReadFrame([&](char* buffer, std::size_t size) {
    const std::size_t count = aBytes.copy(buffer, std::min<std::size_t>(size, 3));
    aBytes.remove_prefix(count);
    return count;
  });
}

TEST(Wire, ReadsFramesOfAnySize) {
  const TCapturedLog log;
  for (const std::size_t size : {0, 1, 700'000}) {
    std::string text(size, 'x');
    for (std::size_t place = 0; place < size; place += 1009) text[place] = static_cast<char>(place);
    EXPECT_TRUE(Read(Framed(text)) == text) << size;
    EXPECT_TRUE(Read(Framed(text, true)) == text) << size;
  }
  EXPECT_EQ(Read("\0\0\0\0\x09\0\0\0\0"s), "");
  EXPECT_THAT(log.Text(), testing::HasSubstr("\n700,000 bytes received"));
  EXPECT_THAT(log.Text(), testing::HasSubstr(" -> 700,000 bytes received"));
}

TEST(Wire, RefusesAFrameThatIsCutAnywhere) {
  for (const bool compress : {false, true}) {
    const std::string frame = Framed("&START&abcabcabcabcabcabcabc&END&", compress);
    for (std::size_t size = 0; size < frame.size(); ++size) {
      EXPECT_THROW(Read(frame.substr(0, size)), Exception) << size;
    }
  }
  EXPECT_EQ(ErrorOf([] { Read("\0\0\0\1"s); }), "EAssertionFailed: Invalid ReadByte");
}

TEST(Wire, RefusesARawLengthThatTheBlockDoesNotHave) {
  for (const std::string& rawLength : {"\0\0\0\x13"s, "\0\0\0\x15"s, "\x3F\0\0\0"s, "\x80\0\0\0"s}) {
    EXPECT_THROW(Read(Framed(std::string(20, 'a'), true).replace(5, 4, rawLength)), EjBaseException);
  }
}

TEST(Wire, CutsTheDataOutOfAReply) {
  const std::pair<const char*, const char*> cases[] = {
      {"noise&START&\na\nb\r\n&END&noise", "a\nb"},
      {"&START&&END&", ""},
      {"&START&\r\n\r\n&END&", ""},
      {"\nplain\n", "\nplain\n"},
      {"&START&\nopen\n", "open\n"},
      {"&START&a&END&b&START&c&END&", "a&END&b&START&c"},
  };
  for (const auto& [text, data] : cases) EXPECT_EQ(CutReply(text), data) << text;
}

TEST(Wire, RaisesTheComponentsErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"a & b", "no error"},
      {"x&FAIL&y&ERROR& No list\nat all", "EjBaseException: No list\nat all"},
      {"&ERROR&", "EjBaseException: "},
      {"&FAIL&\nx\n ** ERROR [ 1 ] ** \nCaf\xE9\nmore", "EjBaseException: ** ERROR [ 1 ] ** \nCafé"},
      {"&FAIL& odd", "EjBaseException: &FAIL& odd"},
  };
  for (const auto& test : cases) EXPECT_EQ(ErrorOf([&] { CheckResponseFlags(test.first); }), test.second);
}

TEST(Wire, ShowsALongRequestWithoutItsMiddle) {
  const std::size_t frame = TRequest("").Line().size();
  EXPECT_EQ(TRequest(std::string(1024 - frame, 'a')).Shown("").size(), 1022U);
  EXPECT_EQ(TRequest(std::string(1025 - frame, 'a')).Shown(""),
            "{\"Command\":\"" + std::string(88, 'a') + "..." + std::string(96, 'a') + "\"}");
  EXPECT_THROW(TRequest("PREPARE").Add("Where", "A = '\xE9'"), EjBaseException);
}

}  // namespace
}  // namespace dravik::test
