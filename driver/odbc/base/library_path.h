#pragma once

#include <filesystem>

namespace dravik::driver {

// The driver library's own file, under the name by which it was loaded.
std::filesystem::path LibraryPath();

}  // namespace dravik::driver
