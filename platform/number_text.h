#pragma once

#include <string>

namespace dravik {

// With thousands separators, whatever the process's locale: "1,234.50".
std::string FormatNumber(double aValue, int aDecimals = 2);

}  // namespace dravik
