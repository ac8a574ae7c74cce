#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::test {

// A new folder that is deleted, with all in it, when the test ends.
class TTempFolder {
 public:
  TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder();

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::filesystem::path& aName) const { return FPath / aName; }

  // Writes a file in place, making the folders on its way, and gives its path.
  std::filesystem::path Write(const std::filesystem::path& aName, std::string_view aContent) const;

 private:
  std::filesystem::path FPath;
};

// The names in a folder, sorted.
std::vector<std::string> FileNames(const std::filesystem::path& aFolder);

// A data folder whose "config.ini" holds aSettings, followed by "Temp" and "LogDir" inside the folder.
class TDataFolder : public TTempFolder {
 public:
  explicit TDataFolder(std::string_view aSettings = "");

  std::filesystem::path TempDir() const { return Path() / "temp"; }
  std::filesystem::path LogDir() const { return Path() / "logs"; }
};

}  // namespace dravik::test
