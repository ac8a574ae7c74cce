#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace dravik {

struct ERegexError : Exception {
  using Exception::Exception;
};

enum TRegexOption : unsigned { roNone = 0, roIgnoreCase = 1, roDotAll = 2 };

// Refers to the text that was searched.
struct TRegexMatch {
  // Empty for a group that took no part or does not exist; group 0 is the whole match.
  std::string_view Group(std::size_t aNumber) const {
    return aNumber < FGroups.size() ? FGroups[aNumber] : std::string_view();
  }

  std::size_t FPosition = 0;
  std::vector<std::string_view> FGroups;
};

// A pattern in Perl's syntax over UTF-8 text; bytes that are not UTF-8 match nothing. "\w", "\d" and "\s"
// know ASCII only. Any number of threads may match at once.
class TRegex {
 public:
  explicit TRegex(std::string_view aPattern, unsigned aOptions = roNone);

  // The first match at or behind aStart. A search that exhausts the engine's limits raises ERegexError.
  std::optional<TRegexMatch> Match(std::string_view aText, std::size_t aStart = 0) const;
  bool IsMatch(std::string_view aText) const { return Match(aText).has_value(); }

 private:
  std::shared_ptr<void> FCode;
};

}  // namespace dravik
