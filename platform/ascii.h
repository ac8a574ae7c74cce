#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text routines that know the ASCII range only and leave every other byte alone, so they are safe on UTF-8.
namespace dravik {

constexpr bool IsDigit(char aChar) {
  return aChar >= '0' && aChar <= '9';
}
constexpr char UpperCase(char aChar) {
  return aChar >= 'a' && aChar <= 'z' ? static_cast<char>(aChar - 'a' + 'A') : aChar;
}
constexpr char LowerCase(char aChar) {
  return aChar >= 'A' && aChar <= 'Z' ? static_cast<char>(aChar - 'A' + 'a') : aChar;
}
constexpr bool IsLetter(char aChar) {
  return UpperCase(aChar) != LowerCase(aChar);
}

bool IsAscii(std::string_view aText);

std::string UpperCase(std::string_view aText);
std::string LowerCase(std::string_view aText);

// These three ignore case.
bool SameText(std::string_view aLeft, std::string_view aRight);
bool StartsText(std::string_view aText, std::string_view aPrefix);
bool ContainsText(std::string_view aText, std::string_view aPiece);

// Orders the keys of a std::map without regard to case.
struct TLessIgnoringCase {
  using is_transparent = void;
  bool operator()(std::string_view aLeft, std::string_view aRight) const;
};

// Without leading and trailing bytes whose value is at most aLimit.
std::string_view TrimUpTo(std::string_view aText, unsigned char aLimit);
inline std::string_view Trim(std::string_view aText) {
  return TrimUpTo(aText, ' ');
}

// The pieces between separators, empty ones included; an empty text has none.
std::vector<std::string_view> Split(std::string_view aText, char aSeparator);
std::string Join(const std::vector<std::string>& aPieces, std::string_view aSeparator);

std::string ReplaceAll(std::string_view aText, std::string_view aOld, std::string_view aNew);

// Between two aQuote, with each aQuote inside doubled: an SQL literal or, with '"', an SQL name.
std::string QuotedStr(std::string_view aText, char aQuote = '\'');

// The whole text as a decimal number, after optional blanks and a sign; nothing when it is none or too large.
std::optional<std::int64_t> ParseInt64(std::string_view aText);
std::optional<int> ParseInt(std::string_view aText);

// Two upper-case digits for each byte, and back (either case); nothing for other characters or an odd count.
std::string ToHex(std::string_view aBytes);
std::optional<std::string> FromHex(std::string_view aDigits);

}  // namespace dravik
