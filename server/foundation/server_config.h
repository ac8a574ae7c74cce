#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/files.h"
#include "server/foundation/ini_config.h"

namespace dravik {

// The server's settings with their defaults, bounds and folder rules. Each is read afresh at each use, so
// keep the reference, not the value. Safe to call from any thread.
class TServerConfig {
 public:
  TServerConfig(const TIniConfig& aConfig, std::filesystem::path aConfigFolder);

  const std::filesystem::path& ConfigFolder() const { return FConfigFolder; }

  std::string Port() const;
  int LogLevel() const;
  // Empty when the log lies beside the program.
  std::filesystem::path LogDir() const;
  int SPUCount() const;
  // The result folder, ending in "/": the one that FixTempDir fixed, else ConfiguredTempDir.
  std::filesystem::path TempDir() const;
  // As "Temp" names it now. Without "Temp", kDefaultTempDir in the data folder, where no other account can
  // make it first. Either must be a folder that only this account can enter (see TResultFolder): a file's
  // name is the key to its download.
  std::filesystem::path ConfiguredTempDir() const;
  bool IsTempDirSet() const;
  // Keeps TempDir at aFolder whatever "Temp" says later: the server checks its result folder once, at start,
  // and a later change of the setting must not send a bank's rows to a folder that nobody checked.
  void FixTempDir(std::filesystem::path aFolder) const;
  int DefaultFieldSize() const;
  int DefaultMultiValueFieldSize() const;
  // In MB, 500 to 2000.
  int MaxRAM() const;
  int JobHistory() const;
  int ProcessorCount() const;
  int RetryCount() const;
  std::filesystem::path OracleLibPath64() const;

  // A new, empty file in TempDir, mode 0600, whose name IsResultFileName: its 128 random bits are what a
  // client shows to download it. The folder may be shared, so a name that exists is passed over.
  TOwnedFile TempFile() const;

 private:
  std::filesystem::path FolderSetting(std::string_view aName) const;

  const TIniConfig& FConfig;
  const std::filesystem::path FConfigFolder;
  mutable std::mutex FTempDirLock;  // guards the next one
  mutable std::optional<std::filesystem::path> FFixedTempDir;
};

// The result folder without a "Temp" setting, in the data folder.
constexpr std::string_view kDefaultTempDir = "temp";

// Whether a file name is of the form that TempFile gives: "temp", 32 hexadecimal digits, ".tmp".
bool IsResultFileName(std::string_view aName);

}  // namespace dravik
