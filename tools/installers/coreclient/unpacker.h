#pragma once

#include <string_view>

namespace dravik {

// The text of the file CORECLIENT.INSTALL, built in by CMake.
extern const std::string_view kUnpackerSource;

}  // namespace dravik
