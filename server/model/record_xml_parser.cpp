#include <algorithm>
#include <charconv>
#include <cstring>
#include <tuple>

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "server/model/record_parsers.h"

namespace dravik {
namespace {

constexpr std::pair<std::string_view, char> kEntities[] = {
    {"amp", '&'}, {"apos", '\''}, {"gt", '>'}, {"lt", '<'}, {"quot", '"'}};

// What the text between "&" and ";" stands for; empty when it is no entity.
std::string EntityText(std::string_view aName) {
  for (const auto& [name, character] : kEntities) {
    if (name == aName) return std::string(1, character);
  }
  std::string text;
  if (aName.starts_with('#')) {
    const bool isHex = aName.starts_with("#x") || aName.starts_with("#X");
    const char* end = aName.data() + aName.size();
    std::uint32_t code = 0;
    const auto number = std::from_chars(aName.data() + (isHex ? 2 : 1), end, code, isHex ? 16 : 10);
    if (number.ec == std::errc() && number.ptr == end && code > 0 && code <= 0x10FFFF) AppendUtf8(text, code);
  }
  return text;
}

// In place: no character is longer than its entity.
std::string_view DecodeEntities(char* aBegin, char* aEnd) {
  constexpr std::size_t kLongestEntity = 16;
  char* written = aBegin;
  for (const char* read = aBegin; read != aEnd;) {
    if (*read == '&') {
      const std::string_view rest = std::string_view(read, aEnd - read).substr(1, kLongestEntity);
      const std::size_t length = rest.find(';');
      const std::string text = length == std::string_view::npos ? "" : EntityText(rest.substr(0, length));
      if (!text.empty()) {
        written = std::copy(text.begin(), text.end(), written);
        read += length + 2;
        continue;
      }
    }
    *written++ = *read++;
  }
  return {aBegin, written};
}

auto PlaceOf(const TRecordPiece& aPiece) {
  return std::tie(aPiece.FField, aPiece.FValue, aPiece.FSubValue);
}

// Of several elements for one place, the last counts.
void PutInOrder(std::vector<TRecordPiece>& aPieces) {
  std::ranges::reverse(aPieces);
  std::ranges::stable_sort(aPieces, {}, PlaceOf);
  aPieces.erase(std::ranges::unique(aPieces, {}, PlaceOf).begin(), aPieces.end());
}

// Reading the byte at FEnd is safe, and matches nothing: it is the string's terminator.
class TRowScanner {
 public:
  explicit TRowScanner(std::string& aContent)
      : FAt(aContent.data()), FEnd(FAt + aContent.size()), FAmpersand(Find(FAt, '&')) {}

  // Passes the row's start tag.
  std::string_view ReadId() {
    while (SkipPast('<') && (*FAt == '?' || *FAt == '!')) {
    }
    char* idBegin = FEnd;
    char* idEnd = FEnd;
    while (FAt != FEnd && *FAt != '>') {
      if (*FAt != '"' && *FAt != '\'') {
        ++FAt;
        continue;
      }
      char* close = Find(FAt + 1, *FAt);
      if (idBegin == FEnd && close != FEnd && FollowsIdName(FAt))
        std::tie(idBegin, idEnd) = std::pair(FAt + 1, close);
      FAt = close == FEnd ? FEnd : close + 1;
    }
    return FAt == FEnd || idBegin == FEnd ? std::string_view() : Text(idBegin, idEnd);
  }

  // The next field element, its numbers counted from 1. False at the end, and in an element that is cut off.
  bool ReadElement(TRecordPiece& aElement) {
    do {
      if (!SkipPast('<')) return false;
      while (IsLetter(*FAt)) ++FAt;
    } while (!IsDigit(*FAt));

    const char* const name = FAt;
    aElement = {ReadNumber(), 1, 1, {}};
    const std::ptrdiff_t digits = FAt - name;
    while (*FAt != '>') {
      if (FAt == FEnd) return false;
      if (*FAt++ == '=') ReadAttribute(aElement);
    }
    const bool isEmpty = FAt[-1] == '/';
    ++FAt;
    if (isEmpty) return true;

    char* const textEnd = Find(FAt, '<');
    if (textEnd == FEnd) return false;
    if (IsCData(textEnd)) {
      if (!ReadWithCData(aElement.FText)) return false;
    } else {
      aElement.FText = Text(FAt, textEnd);
      FAt = textEnd;
    }
    // Steps over "</cN>" without a search where it is what it should be.
    const std::ptrdiff_t endTag = digits + 4;
    FAt = FAt + (FEnd - FAt >= endTag && FAt[endTag - 1] == '>' ? endTag : 1);
    return true;
  }

 private:
  char* Find(char* aFrom, char aByte) const {
    void* found = std::memchr(aFrom, aByte, FEnd - aFrom);
    return found != nullptr ? static_cast<char*>(found) : FEnd;
  }

  bool IsCData(const char* aLess) const {
    constexpr std::string_view kCData = "<![CDATA[";
    return aLess[1] == '!' && std::string_view(aLess, FEnd - aLess).starts_with(kCData);
  }

  // An element's text, from FAt, that has CDATA sections among its pieces: they are taken as they stand, the
  // pieces between them with their entities decoded, and all is moved together in place. Leaves FAt at the
  // end tag; false when a section or the text is cut off.
  bool ReadWithCData(std::string_view& aText) {
    constexpr std::string_view kOpen = "<![CDATA[";
    constexpr std::string_view kClose = "]]>";
    char* const begin = FAt;
    char* written = FAt;
    const auto append = [&written](std::string_view aPiece) {
      std::memmove(written, aPiece.data(), aPiece.size());
      written += aPiece.size();
    };
    for (;;) {
      char* const less = Find(FAt, '<');
      if (less == FEnd) return false;
      append(Text(FAt, less));
      if (!IsCData(less)) {
        FAt = less;
        break;
      }
      const std::string_view rest(less + kOpen.size(), FEnd - less - kOpen.size());
      const std::size_t length = rest.find(kClose);
      if (length == std::string_view::npos) return false;
      append(rest.substr(0, length));
      FAt = less + kOpen.size() + length + kClose.size();
    }
    aText = std::string_view(begin, written - begin);
    return true;
  }

  bool SkipPast(char aByte) {
    if (*FAt != aByte) FAt = Find(FAt, aByte);
    if (FAt == FEnd) return false;
    ++FAt;
    return true;
  }

  // The look back ends at the tag's "<" at the latest.
  static bool FollowsIdName(const char* aQuote) {
    const char* at = aQuote - 1;
    while (*at == ' ' || *at == '=') --at;
    return LowerCase(at[0]) == 'd' && LowerCase(at[-1]) == 'i';
  }

  // Stops growing at a number that no record can have, rather than wrapping round to one that it can.
  std::uint32_t ReadNumber() {
    constexpr std::uint32_t kAbsurd = 100'000'000;
    std::uint32_t number = 0;
    for (; IsDigit(*FAt); ++FAt) number = std::min(number * 10 + (*FAt - '0'), kAbsurd);
    return number;
  }

  // Called behind the "=".
  void ReadAttribute(TRecordPiece& aElement) {
    const char* name = FAt - 2;
    while (*name == ' ') --name;
    if ((*name != 'm' && *name != 's') || static_cast<unsigned char>(name[-1]) > ' ') return;
    while (*FAt == ' ' || *FAt == '"' || *FAt == '\'') ++FAt;
    (*name == 'm' ? aElement.FValue : aElement.FSubValue) = std::max(ReadNumber(), 1U);
  }

  std::string_view Text(char* aBegin, char* aEnd) {
    if (FAmpersand >= aEnd) return {aBegin, aEnd};
    FAmpersand = Find(aEnd, '&');
    return DecodeEntities(aBegin, aEnd);
  }

  char* FAt;
  char* const FEnd;
  char* FAmpersand;  // the next one, so that texts without entities are not searched one by one
};

}  // namespace

TScannedRecord ScanXmlRow(TT24RawRecord& aRaw, bool aAsList, std::vector<TRecordPiece>& aPieces) {
  TRowScanner scanner(aRaw.FContent);
  TScannedRecord record{.FId = scanner.ReadId()};
  bool isInOrder = true;
  for (TRecordPiece element{}; scanner.ReadElement(element);) {
    if (element.FField == 0) continue;  // the id once more
    if (aAsList) {
      aPieces.push_back({0, static_cast<std::uint32_t>(aPieces.size()), 0, element.FText});
      continue;
    }
    const TRecordPiece piece{element.FField - 1, element.FValue - 1, element.FSubValue - 1, element.FText};
    isInOrder = isInOrder && (aPieces.empty() || PlaceOf(aPieces.back()) < PlaceOf(piece));
    aPieces.push_back(piece);
  }
  if (!isInOrder) PutInOrder(aPieces);
  record.FFieldCount = aPieces.empty() ? 0 : static_cast<int>(aPieces.back().FField + 1);
  return record;
}

}  // namespace dravik
