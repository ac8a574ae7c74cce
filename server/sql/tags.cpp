#include "server/sql/tags.h"

#include <algorithm>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"

namespace dravik {

void TClassWithTags::AddTag(std::string_view aTag) {
  FTags.push_back(UpperCase(aTag));
}

void TClassWithTags::AddTags(const std::vector<std::string>& aTags) {
  FTags.insert(FTags.end(), aTags.begin(), aTags.end());
}

void TClassWithTags::DeleteTag(std::string_view aTag) {
  const auto found =
      std::ranges::find_if(FTags, [&](const std::string& aOwn) { return SameText(aOwn, aTag); });
  if (found != FTags.end()) FTags.erase(found);
}

bool TClassWithTags::HasTag(std::string_view aTag) const {
  return std::ranges::any_of(FTags, [&](const std::string& aOwn) { return SameText(aOwn, aTag); });
}

std::string TClassWithTags::TagByRegex(std::string_view aRegex) const {
  const auto found =
      std::ranges::find_if(FTags, [&](const std::string& aOwn) { return RegExIsExactMatch(aOwn, aRegex); });
  return found == FTags.end() ? std::string() : *found;
}

}  // namespace dravik
