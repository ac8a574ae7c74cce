#include "server/sql/like_pattern.h"

#include "platform/ascii.h"

namespace dravik {

std::string WithSqlWildcards(std::string_view aPattern) {
  constexpr std::string_view kWildcard = "...";
  const bool isOpenAtStart = aPattern.starts_with(kWildcard);
  if (isOpenAtStart) aPattern.remove_prefix(kWildcard.size());
  const std::string backwards = ReplaceAll(std::string(aPattern.rbegin(), aPattern.rend()), kWildcard, "%");
  return (isOpenAtStart ? "%" : "") + std::string(backwards.rbegin(), backwards.rend());
}

}  // namespace dravik
