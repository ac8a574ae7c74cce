#include "server/shell/result_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "server/foundation/logger.h"

namespace dravik {
namespace {

// Cuts aEnd off aName when it ends so.
bool CutEnd(std::string_view& aName, std::string_view aEnd) {
  if (!aName.ends_with(aEnd)) return false;
  aName.remove_suffix(aEnd.size());
  return true;
}

bool IsDigits(std::string_view aText) {
  return !aText.empty() && std::ranges::all_of(aText, [](char c) { return c >= '0' && c <= '9'; });
}

// "temp<ticks>_<counter>", as earlier versions named their files.
bool IsCountedStem(std::string_view aStem) {
  if (!aStem.starts_with("temp")) return false;
  aStem.remove_prefix(4);
  const std::size_t separator = aStem.find('_');
  return separator != std::string_view::npos && IsDigits(aStem.substr(0, separator)) &&
         IsDigits(aStem.substr(separator + 1));
}

// The result folder, made when it is the default and missing, if only this account can enter it. A folder
// that others may list gives away the names that are the only key to a download, and one that they may write
// lets them plant files or take the place of the server's.
std::filesystem::path CheckedFolder(const TServerConfig& aConfig) {
  const std::filesystem::path folder = aConfig.ConfiguredTempDir();
  if (!aConfig.IsTempDirSet() && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw EResultFolder(
        "The result folder \"{}\" cannot be made: {}. Let this account write the data folder, or "
        "set \"Temp\" in config.ini to a folder that only this account may enter (mode 0700).",
        folder.string(), std::strerror(errno));
  }
  if (const auto fault = PrivateFolderFault(folder)) {
    throw EResultFolder(
        "The result folder \"{}\" {}. Set \"Temp\" in config.ini to a folder of account {} that no other "
        "account "
        "may enter, list or write (mode 0700), in folders that only it or root can change{}.",
        folder.string(), *fault, geteuid(), aConfig.IsTempDirSet() ? ", or leave it out" : "");
  }
  aConfig.FixTempDir(folder);
  return folder;
}

}  // namespace

bool IsLeftOverName(std::string_view aName) {
  for (const std::string_view journal : {"-journal", "-wal", "-shm"}) {
    if (CutEnd(aName, journal)) break;
  }
  constexpr std::array kExtensions = {std::string_view(".tmp"), std::string_view(".synlz"),
                                      std::string_view(".lz4")};
  const auto extension =
      std::ranges::find_if(kExtensions, [&](std::string_view end) { return CutEnd(aName, end); });
  if (extension == kExtensions.end()) return false;
  return IsResultFileName(fmt::format("{}.tmp", aName)) || IsCountedStem(aName);
}

TResultFolder::TResultFolder(const TServerConfig& aConfig) : FUse(CheckedFolder(aConfig)) {
  const std::filesystem::path folder = aConfig.TempDir();
  if (!FUse.IsAlone()) {
    Logger().Log(llInfo, "Another server uses {} as well, so the files there stay as they are.",
                 folder.string());
    return;
  }
  int deleted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (IsLeftOverName(entry.path().filename().string()) && IsOwnPlainFile(entry.path()) &&
        DeleteFile(entry.path())) {
      ++deleted;
    }
  }
  FUse.Share();
  if (deleted > 0)
    Logger().Log(llInfo, "Deleted {} files that an earlier run left in {}.", deleted, folder.string());
}

}  // namespace dravik
