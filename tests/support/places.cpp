#include "tests/support/places.h"

namespace dravik::test {

std::filesystem::path SourceFolder() {
  return DRAVIK_SOURCE_DIR;
}

std::filesystem::path BuildFolder() {
  return DRAVIK_BUILD_DIR;
}

}  // namespace dravik::test
