#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace dravik::test {

// A temporary prefix for "cmake --install".
class TPrefix : public TTempFolder {
 public:
  // Gives the files that it has installed, relative to the prefix and sorted.
  std::vector<std::string> Install(const std::filesystem::path& aBuildFolder) const;
};

}  // namespace dravik::test
