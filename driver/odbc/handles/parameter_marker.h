#pragma once

#include <string_view>

namespace dravik::driver {

// Whether the text has a "?" outside quotes, brackets and comments.
bool HasParameterMarker(std::string_view aSQL);

}  // namespace dravik::driver
