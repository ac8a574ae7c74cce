#include "server/foundation/server_config.h"

#include <algorithm>

#include "platform/process_use.h"
#include "platform/program.h"

namespace dravik {
namespace {

constexpr std::string_view kResultPrefix = "temp";
constexpr std::string_view kResultSuffix = ".tmp";
constexpr std::size_t kResultDigits = 32;

}  // namespace

TServerConfig::TServerConfig(const TIniConfig& aConfig, std::filesystem::path aConfigFolder)
    : FConfig(aConfig), FConfigFolder(std::move(aConfigFolder)) {}

std::string TServerConfig::Port() const {
  return FConfig.GetString("Port");
}

int TServerConfig::LogLevel() const {
  return FConfig.GetInteger("LogLevel", 0);
}

std::filesystem::path TServerConfig::LogDir() const {
  return FolderSetting("LogDir");
}

int TServerConfig::SPUCount() const {
  return FConfig.GetInteger("SPU", 0);
}

std::filesystem::path TServerConfig::TempDir() const {
  {
    const std::lock_guard lock(FTempDirLock);
    if (FFixedTempDir) return *FFixedTempDir;
  }
  return ConfiguredTempDir();
}

void TServerConfig::FixTempDir(std::filesystem::path aFolder) const {
  const std::lock_guard lock(FTempDirLock);
  FFixedTempDir = std::move(aFolder);
}

std::filesystem::path TServerConfig::ConfiguredTempDir() const {
  // Never relative: a client on this machine opens result files by their names.
  const std::filesystem::path folder = FolderSetting("Temp");
  return (folder.empty() ? FConfigFolder / kDefaultTempDir : folder) / "";
}

bool TServerConfig::IsTempDirSet() const {
  return !FolderSetting("Temp").empty();
}

int TServerConfig::DefaultFieldSize() const {
  return std::max(FConfig.GetInteger("DefaultFieldSize", 35), 0);
}

int TServerConfig::DefaultMultiValueFieldSize() const {
  return std::max(FConfig.GetInteger("DefaultMultiValueFieldSize", 0), 0);
}

int TServerConfig::MaxRAM() const {
  return std::clamp(FConfig.GetInteger("MaxRAM", 2000), 500, 2000);
}

int TServerConfig::JobHistory() const {
  return FConfig.GetInteger("JobHistory", 10);
}

int TServerConfig::ProcessorCount() const {
  return FConfig.GetInteger("ProcessorCount", CoreCount());
}

int TServerConfig::RetryCount() const {
  return FConfig.GetInteger("RetryCount", 3);
}

std::filesystem::path TServerConfig::OracleLibPath64() const {
  return FolderSetting("OracleLibPath64");
}

TOwnedFile TServerConfig::TempFile() const {
  return CreateUniqueFile(TempDir(), kResultPrefix, kResultSuffix);
}

bool IsResultFileName(std::string_view aName) {
  if (aName.size() != kResultPrefix.size() + kResultDigits + kResultSuffix.size() ||
      !aName.starts_with(kResultPrefix) || !aName.ends_with(kResultSuffix)) {
    return false;
  }
  const std::string_view digits = aName.substr(kResultPrefix.size(), kResultDigits);
  return std::ranges::all_of(digits, [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::filesystem::path TServerConfig::FolderSetting(std::string_view aName) const {
  const std::string value = ReplaceAll(FConfig.GetString(aName), "\\", "/");
  return value.empty() ? "" : FConfigFolder / value;
}

}  // namespace dravik
