#include "driver/odbc/handles/search_pattern.h"

#include "platform/ascii.h"

namespace dravik::driver {
namespace {

constexpr char kWildcard = '\0';

// The standard's identifier: trailing blanks do not count, and a quoted one keeps its case and its quotes'
// contents as they are.
std::string Identifier(std::string aText, bool& aKeepsCase) {
  while (!aText.empty() && aText.back() == ' ') aText.pop_back();
  aKeepsCase = aText.size() >= 2 && aText.front() == '"' && aText.back() == '"';
  if (!aKeepsCase) return UpperCase(aText);
  std::string name;
  for (std::size_t i = 1; i + 1 < aText.size(); ++i) {
    name += aText[i];
    if (aText[i] == '"' && aText[i + 1] == '"') ++i;
  }
  return name;
}

// From the pattern's place aPattern and the name's place aName on.
bool MatchFrom(std::string_view aPattern, std::string_view aName) {
  while (!aPattern.empty()) {
    if (aPattern.size() >= 2 && aPattern[0] == kWildcard) {
      const char wildcard = aPattern[1];
      aPattern.remove_prefix(2);
      if (wildcard == '_') {
        if (aName.empty()) return false;
        aName.remove_prefix(1);
        continue;
      }
      for (std::size_t skip = 0; skip <= aName.size(); ++skip) {
        if (MatchFrom(aPattern, aName.substr(skip))) return true;
      }
      return false;
    }
    if (aName.empty() || aName.front() != aPattern.front()) return false;
    aPattern.remove_prefix(1);
    aName.remove_prefix(1);
  }
  return aName.empty();
}

}  // namespace

TNamePattern::TNamePattern(std::optional<std::string> aText, bool aIsIdentifier) {
  if (!aText) {
    FMatchesAll = true;
    return;
  }
  if (aIsIdentifier) {
    FLiteral = Identifier(std::move(*aText), FKeepsCase);
    FPattern = *FLiteral;
    return;
  }
  const std::string text = UpperCase(*aText);
  std::string literal;
  bool hasWildcard = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char each = text[i];
    if (each == kEscape && i + 1 < text.size()) {
      FPattern += text[++i];
      literal += text[i];
    } else if (each == '%' || each == '_') {
      FPattern += kWildcard;
      FPattern += each;
      hasWildcard = true;
    } else {
      FPattern += each;
      literal += each;
    }
  }
  if (!hasWildcard) FLiteral = std::move(literal);
}

bool TNamePattern::Matches(std::string_view aName) const {
  if (FMatchesAll) return true;
  if (FKeepsCase) return aName == FPattern;
  const std::string name = UpperCase(aName);
  return FLiteral ? name == *FLiteral : MatchFrom(FPattern, name);
}

}  // namespace dravik::driver
