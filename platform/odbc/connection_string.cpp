#include "platform/odbc/connection_string.h"

#include "platform/ascii.h"
#include "platform/odbc/error.h"

namespace dravik {

std::string QuoteOdbcValue(std::string_view aValue) {
  // Drivers stop reading at a NUL, so no quoting can carry one.
  if (aValue.find('\0') != std::string_view::npos) {
    throw EOdbcError("A connection attribute cannot hold a NUL character.", "HY024");
  }
  if (aValue.find(';') == std::string_view::npos && !aValue.starts_with('{') && Trim(aValue) == aValue) {
    return std::string(aValue);
  }
  return "{" + ReplaceAll(aValue, "}", "}}") + "}";
}

std::string OdbcConnectionString(const TOdbcAttributes& aAttributes) {
  std::string text;
  for (const auto& [name, value] : aAttributes) text += name + "=" + QuoteOdbcValue(value) + ";";
  return text;
}

}  // namespace dravik
