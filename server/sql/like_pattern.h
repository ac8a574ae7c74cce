#pragma once

#include <string>
#include <string_view>

namespace dravik {

// A pattern of LIKE with "%" for each of jBASE's "...". Of a longer row of full stops the last three are the
// wildcard ("F...." is "F.%"), but at the start of the pattern the first three ("....HIS" is "%.HIS").
std::string WithSqlWildcards(std::string_view aPattern);

}  // namespace dravik
