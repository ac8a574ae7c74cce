#include "platform/number_text.h"

#include <fmt/core.h>

#include <algorithm>

namespace dravik {

std::string FormatNumber(double aValue, int aDecimals) {
  std::string text = fmt::format("{:.{}f}", aValue, aDecimals);
  const std::size_t firstDigit = text.starts_with('-') ? 1 : 0;
  for (std::size_t place = std::min(text.find('.'), text.size()); place > firstDigit + 3;) {
    place -= 3;
    text.insert(place, 1, ',');
  }
  return text;
}

}  // namespace dravik
