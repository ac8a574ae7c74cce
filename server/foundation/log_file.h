#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/foundation/logger.h"

namespace spdlog {
class logger;
}

namespace dravik {

// The buffered log file "<name>.log" in a folder, made with its first entry. Each day's entries are moved
// to "<name>.<date>.log", and those files are deleted after 7 days; no other file is touched. Errors are
// flushed at once. Never raises: a log that cannot be written is not worth a failed query. It says so once on
// the standard error, which the service manager keeps in its journal, and is tried again a minute later,
// since each try looks through the folder. Safe to call from any thread.
class TLogFile {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  TLogFile(std::filesystem::path aFolder, std::string aName, bool aEchoToConsole = false,
           TClock aClock = std::chrono::steady_clock::now);
  ~TLogFile();

  // Creates the folder with its parents; when that fails, the folder stays as it was.
  void SetFolder(const std::filesystem::path& aFolder);
  std::filesystem::path Folder() const;

  void Write(TLogLevel aLevel, std::string_view aText);
  void Flush();

 private:
  void Open(const std::string& aToday);
  void Archive(const std::string& aToday) const;

  const std::string FName;
  const bool FEchoToConsole;
  const TClock FClock;
  mutable std::mutex FLock;  // guards what follows
  std::filesystem::path FFolder;
  std::string FDay;  // of the open file
  std::unique_ptr<spdlog::logger> FLog;
  std::optional<std::chrono::steady_clock::time_point> FNextTry;  // while the file cannot be opened
  bool FHasSaidSo = false;
};

}  // namespace dravik
