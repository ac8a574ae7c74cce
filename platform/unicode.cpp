#include "platform/unicode.h"

#include <clocale>
#include <cwctype>
#include <optional>

#include "platform/ascii.h"

namespace dravik {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F.
constexpr char16_t kWindows1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsCharacter(char32_t aCodePoint) {
  return aCodePoint < 0xD800 || (aCodePoint > 0xDFFF && aCodePoint <= 0x10FFFF);
}

// Takes one character off the text; an ill-formed sequence costs one byte and gives nothing.
std::optional<char32_t> TakeCharacter(std::string_view& aText) {
  const auto lead = static_cast<unsigned char>(aText.front());
  aText.remove_prefix(1);
  if (lead < 0x80) return lead;
  const std::size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  if (lead < 0xC2 || lead > 0xF4 || aText.size() < more) return std::nullopt;
  char32_t code = lead & (0x3F >> more);
  for (const unsigned char byte : aText.substr(0, more)) {
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (byte & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[more] || !IsCharacter(code)) return std::nullopt;
  aText.remove_prefix(more);
  return code;
}

}  // namespace

bool IsValidUtf8(std::string_view aText) {
  while (!aText.empty()) {
    if (static_cast<unsigned char>(aText.front()) < 0x80) {
      aText.remove_prefix(1);
    } else if (!TakeCharacter(aText)) {
      return false;
    }
  }
  return true;
}

void AppendUtf8(std::string& aText, char32_t aCodePoint) {
  if (aCodePoint < 0x80) {
    aText += static_cast<char>(aCodePoint);
    return;
  }
  if (!IsCharacter(aCodePoint)) aCodePoint = kReplacement;
  int more = aCodePoint >= 0x10000 ? 3 : aCodePoint >= 0x800 ? 2 : 1;
  constexpr unsigned kLead[] = {0, 0xC0, 0xE0, 0xF0};
  aText += static_cast<char>(kLead[more] | aCodePoint >> (6 * more));
  while (more-- > 0) aText += static_cast<char>(0x80 | (aCodePoint >> (6 * more) & 0x3F));
}

std::string UnicodeToUTF8(std::u16string_view aText) {
  std::string result;
  result.reserve(aText.size());
  for (std::size_t place = 0; place < aText.size(); ++place) {
    char32_t code = aText[place];
    if ((code & 0xFC00) == 0xD800 && place + 1 < aText.size() && (aText[place + 1] & 0xFC00) == 0xDC00) {
      code = 0x10000 + ((code & 0x3FF) << 10 | (aText[++place] & 0x3FF));
    }
    AppendUtf8(result, code);
  }
  return result;
}

std::u16string UTF8ToUnicode(std::string_view aText) {
  std::u16string result;
  result.reserve(aText.size());
  while (!aText.empty()) {
    const char32_t code = TakeCharacter(aText).value_or(kReplacement);
    if (code < 0x10000) {
      result += static_cast<char16_t>(code);
    } else {
      result += static_cast<char16_t>(0xD800 | (code - 0x10000) >> 10);
      result += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    }
  }
  return result;
}

std::string Windows1252ToUtf8(std::string_view aBytes) {
  std::string result;
  result.reserve(aBytes.size());
  for (const unsigned char byte : aBytes) {
    AppendUtf8(result, byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : byte);
  }
  return result;
}

std::string UpperCaseUtf8(std::string_view aText) {
  static const locale_t kUnicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (kUnicode == nullptr || !IsValidUtf8(aText)) return UpperCase(aText);
  std::string result;
  while (!aText.empty())
    AppendUtf8(result, towupper_l(TakeCharacter(aText).value_or(kReplacement), kUnicode));
  return result;
}

}  // namespace dravik
