#include "protocol/connection_text.h"

#include "platform/ascii.h"

namespace dravik {

std::string GetNamedValue(std::string_view aText, std::string_view aName, char aSeparator) {
  for (std::string_view item : Split(aText, aSeparator)) {
    while (item.starts_with(' ')) item.remove_prefix(1);
    const std::size_t equals = item.find('=');
    if (equals != std::string_view::npos && SameText(item.substr(0, equals), aName)) {
      return std::string(item.substr(equals + 1));
    }
  }
  return "";
}

}  // namespace dravik
