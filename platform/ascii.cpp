#include "platform/ascii.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace dravik {
namespace {

bool SameChar(char aLeft, char aRight) {
  return UpperCase(aLeft) == UpperCase(aRight);
}

}  // namespace

bool IsAscii(std::string_view aText) {
  return std::ranges::all_of(aText, [](unsigned char aByte) { return aByte < 0x80; });
}

std::string UpperCase(std::string_view aText) {
  std::string result(aText);
  for (char& each : result) each = UpperCase(each);
  return result;
}

std::string LowerCase(std::string_view aText) {
  std::string result(aText);
  for (char& each : result) each = LowerCase(each);
  return result;
}

bool SameText(std::string_view aLeft, std::string_view aRight) {
  return std::equal(aLeft.begin(), aLeft.end(), aRight.begin(), aRight.end(), SameChar);
}

bool StartsText(std::string_view aText, std::string_view aPrefix) {
  return SameText(aText.substr(0, aPrefix.size()), aPrefix);
}

bool ContainsText(std::string_view aText, std::string_view aPiece) {
  return aPiece.empty() ||
         std::search(aText.begin(), aText.end(), aPiece.begin(), aPiece.end(), SameChar) != aText.end();
}

bool TLessIgnoringCase::operator()(std::string_view aLeft, std::string_view aRight) const {
  return std::lexicographical_compare(
      aLeft.begin(), aLeft.end(), aRight.begin(), aRight.end(), [](char left, char right) {
        return static_cast<unsigned char>(UpperCase(left)) < static_cast<unsigned char>(UpperCase(right));
      });
}

std::string_view TrimUpTo(std::string_view aText, unsigned char aLimit) {
  while (!aText.empty() && static_cast<unsigned char>(aText.front()) <= aLimit) aText.remove_prefix(1);
  while (!aText.empty() && static_cast<unsigned char>(aText.back()) <= aLimit) aText.remove_suffix(1);
  return aText;
}

std::vector<std::string_view> Split(std::string_view aText, char aSeparator) {
  std::vector<std::string_view> pieces;
  if (aText.empty()) return pieces;
  for (std::size_t end = 0; (end = aText.find(aSeparator)) != std::string_view::npos;) {
    pieces.push_back(aText.substr(0, end));
    aText.remove_prefix(end + 1);
  }
  pieces.push_back(aText);
  return pieces;
}

std::string Join(const std::vector<std::string>& aPieces, std::string_view aSeparator) {
  std::string result;
  for (const std::string& piece : aPieces) {
    if (&piece != aPieces.data()) result += aSeparator;
    result += piece;
  }
  return result;
}

std::string ReplaceAll(std::string_view aText, std::string_view aOld, std::string_view aNew) {
  std::string result;
  for (std::size_t found = 0; !aOld.empty() && (found = aText.find(aOld)) != std::string_view::npos;) {
    result.append(aText.substr(0, found)).append(aNew);
    aText.remove_prefix(found + aOld.size());
  }
  result.append(aText);
  return result;
}

std::string QuotedStr(std::string_view aText, char aQuote) {
  const std::string quote(1, aQuote);
  return quote + ReplaceAll(aText, quote, quote + quote) + quote;
}

std::optional<std::int64_t> ParseInt64(std::string_view aText) {
  while (aText.starts_with(' ')) aText.remove_prefix(1);
  if (aText.size() > 1 && aText[0] == '+' && IsDigit(aText[1])) aText.remove_prefix(1);
  std::int64_t value = 0;
  const char* end = aText.data() + aText.size();
  const auto [stop, error] = std::from_chars(aText.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<int> ParseInt(std::string_view aText) {
  const auto value = ParseInt64(aText);
  if (!value || !std::in_range<int>(*value)) return std::nullopt;
  return static_cast<int>(*value);
}

std::string ToHex(std::string_view aBytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string result;
  result.reserve(aBytes.size() * 2);
  for (const unsigned char byte : aBytes) {
    result += kDigits[byte >> 4];
    result += kDigits[byte & 15];
  }
  return result;
}

std::optional<std::string> FromHex(std::string_view aDigits) {
  if (aDigits.size() % 2 != 0) return std::nullopt;
  std::string result;
  for (std::size_t place = 0; place < aDigits.size(); place += 2) {
    const char* pair = aDigits.data() + place;
    unsigned char byte = 0;
    if (std::from_chars(pair, pair + 2, byte, 16).ptr != pair + 2) return std::nullopt;
    result += static_cast<char>(byte);
  }
  return result;
}

}  // namespace dravik
