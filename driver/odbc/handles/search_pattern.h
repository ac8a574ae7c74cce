#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::driver {

// A name argument of a catalogue function. Names are compared as the server keeps them, in upper case: only a
// quoted identifier keeps its case.
class TNamePattern {
 public:
  // What SQLGetInfo reports as SQL_SEARCH_PATTERN_ESCAPE.
  static constexpr char kEscape = '\\';

  // Nothing stands for a null pointer, which matches every name. With aIsIdentifier (SQL_ATTR_METADATA_ID)
  // the text is one name, without wildcards.
  TNamePattern(std::optional<std::string> aText, bool aIsIdentifier);

  bool Matches(std::string_view aName) const;
  // The one name that the pattern matches; nothing when it holds a wildcard or is null.
  const std::optional<std::string>& Literal() const { return FLiteral; }

 private:
  bool FMatchesAll = false;
  bool FKeepsCase = false;
  std::string FPattern;  // escapes taken out, each wildcard behind a NUL
  std::optional<std::string> FLiteral;
};

}  // namespace dravik::driver
