#include "tests/support/temp_folder.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/program.h"

namespace dravik::test {

TTempFolder::TTempFolder() {
  std::string name = SystemTempFolder() / "dravik-test-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw EOSError("Cannot create a temporary folder");
  FPath = name;
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::filesystem::path TTempFolder::Write(const std::filesystem::path& aName,
                                         std::string_view aContent) const {
  const std::filesystem::path path = FPath / aName;
  std::filesystem::create_directories(path.parent_path());
  TFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0644).Write(aContent);
  return path;
}

std::vector<std::string> FileNames(const std::filesystem::path& aFolder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder))
    names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

TDataFolder::TDataFolder(std::string_view aSettings) {
  std::filesystem::create_directory(TempDir());
  std::filesystem::permissions(TempDir(), std::filesystem::perms::owner_all);
  Write("config.ini",
        fmt::format("{}\nTemp={}\nLogDir={}\n", aSettings, TempDir().string(), LogDir().string()));
}

}  // namespace dravik::test
