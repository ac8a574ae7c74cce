#include "driver/odbc/handles/parameter_marker.h"

#include <algorithm>

namespace dravik::driver {
namespace {

struct TEnclosure {
  std::string_view FOpening;
  std::string_view FClosing;
};

// A doubled quote needs no rule of its own: it ends one text and begins the next.
constexpr TEnclosure kEnclosures[] = {{"'", "'"}, {"\"", "\""}, {"[", "]"}, {"--", "\n"}, {"/*", "*/"}};

}  // namespace

bool HasParameterMarker(std::string_view aSQL) {
  while (!aSQL.empty() && aSQL.front() != '?') {
    const auto* enclosure = std::ranges::find_if(
        kEnclosures, [&](const TEnclosure& candidate) { return aSQL.starts_with(candidate.FOpening); });
    if (enclosure == std::end(kEnclosures)) {
      aSQL.remove_prefix(1);
      continue;
    }
    const std::size_t end = aSQL.find(enclosure->FClosing, enclosure->FOpening.size());
    if (end == aSQL.npos) return false;
    aSQL.remove_prefix(end + enclosure->FClosing.size());
  }
  return !aSQL.empty();
}

}  // namespace dravik::driver
