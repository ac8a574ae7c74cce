#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravik {

using TOdbcAttributes = std::vector<std::pair<std::string, std::string>>;

// The value as it must stand in a connection string so that it cannot add an attribute: in braces, with each
// "}" doubled, when it needs that, else as it is (some drivers do not know braces).
std::string QuoteOdbcValue(std::string_view aValue);

// "name=value;..." with every value quoted as above. The result may hold a password: never log it.
std::string OdbcConnectionString(const TOdbcAttributes& aAttributes);

}  // namespace dravik
