#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::test {

// The rows of a statement on a SQLite file, each with its values joined by "|".
std::vector<std::string> QueryLines(const std::filesystem::path& aFile, std::string_view aSql);

}  // namespace dravik::test
