#pragma once

#include <filesystem>

namespace dravik::test {

std::filesystem::path SourceFolder();
// Holds bin/, lib/ and test-bin/ of the preset that is being tested.
std::filesystem::path BuildFolder();

}  // namespace dravik::test
