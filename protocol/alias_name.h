#pragma once

#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/unicode.h"

namespace dravik {

// The form in which the server keeps and compares the names of data sources: upper case, "_" for each blank.
inline std::string NormalizeAliasName(std::string_view aName) {
  return ReplaceAll(UpperCaseUtf8(aName), " ", "_");
}

}  // namespace dravik
