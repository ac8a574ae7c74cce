#include "server/foundation/string_utils.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/unicode.h"

namespace dravik {
namespace {

std::string FromUtf16(std::string_view aBytes, bool aBigEndian) {
  std::u16string units;
  for (std::size_t place = 0; place + 1 < aBytes.size(); place += 2) {
    const auto first = static_cast<unsigned char>(aBytes[place]);
    const auto second = static_cast<unsigned char>(aBytes[place + 1]);
    units += static_cast<char16_t>(aBigEndian ? first << 8 | second : second << 8 | first);
  }
  return UnicodeToUTF8(units);
}

}  // namespace

std::string ToUnicode(std::string_view aBytes) {
  const bool hasControls = std::ranges::any_of(aBytes, [](unsigned char byte) { return byte < ' '; });
  return !hasControls && IsValidUtf8(aBytes) ? std::string(aBytes) : Windows1252ToUtf8(aBytes);
}

std::string DecodeTextFile(std::string_view aBytes) {
  if (aBytes.starts_with("\xEF\xBB\xBF")) return std::string(aBytes.substr(3));
  if (aBytes.starts_with("\xFF\xFE")) return FromUtf16(aBytes.substr(2), false);
  if (aBytes.starts_with("\xFE\xFF")) return FromUtf16(aBytes.substr(2), true);
  return IsValidUtf8(aBytes) ? std::string(aBytes) : Windows1252ToUtf8(aBytes);
}

std::string RemoveChars(std::string_view aText, std::string_view aChars) {
  std::string result(aText);
  std::erase_if(result, [aChars](char each) { return aChars.find(each) != std::string_view::npos; });
  return result;
}

std::string TranslateChars(std::string_view aText, std::string_view aFrom, std::string_view aTo) {
  std::string result(aText);
  for (char& each : result) {
    if (const std::size_t place = aFrom.find(each); place < aTo.size()) each = aTo[place];
  }
  return result;
}

std::string_view ExtractWordAt(std::string_view aText, int aNumber, std::string_view aSeparators) {
  for (; aNumber > 1; --aNumber) {
    const std::size_t separator = aText.find_first_of(aSeparators);
    if (separator == std::string_view::npos) return {};
    aText.remove_prefix(separator + 1);
  }
  return aText.substr(0, aText.find_first_of(aSeparators));
}

int TextToIntDef(std::string_view aText, int aDefault) {
  return ParseInt(aText).value_or(aDefault);
}

bool IsNumberText(std::string_view aText) {
  if (aText.starts_with('-') || aText.starts_with('+')) aText.remove_prefix(1);
  const std::size_t point = std::min(aText.find('.'), aText.size());
  return point > 0 && std::ranges::all_of(aText.substr(0, point), IsDigit) &&
         std::ranges::all_of(aText.substr(std::min(point + 1, aText.size())), IsDigit);
}

std::string RegExGroup(std::string_view aText, std::string_view aPattern, std::size_t aGroup) {
  return RegExFirstGroup(aText, aPattern, {aGroup});
}

std::string RegExFirstGroup(std::string_view aText, std::string_view aPattern,
                            std::initializer_list<std::size_t> aGroups) {
  if (const auto match = TRegex(aPattern, roIgnoreCase).Match(aText)) {
    for (const std::size_t group : aGroups) {
      if (!match->Group(group).empty()) return std::string(match->Group(group));
    }
  }
  return "";
}

bool RegExIsExactMatch(std::string_view aText, std::string_view aPattern, unsigned aOptions) {
  const auto match = TRegex(aPattern, aOptions).Match(aText);
  return match && match->Group(0).size() == aText.size();
}

}  // namespace dravik
