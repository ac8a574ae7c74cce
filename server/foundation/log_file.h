#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/foundation/logger.h"

namespace spdlog {
class logger;
}

namespace dravik {

// The buffered log file "<name>.log" in a folder, made with its first entry. Each day's entries are moved
// to "<name>.<date>.log", and those files are deleted after 7 days; no other file is touched. Errors are
// flushed at once. Never raises: a log that cannot be written is not worth a failed query. Safe to call
// from any thread.
class TLogFile {
 public:
  TLogFile(std::filesystem::path aFolder, std::string aName, bool aEchoToConsole = false);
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
  mutable std::mutex FLock;  // guards what follows
  std::filesystem::path FFolder;
  std::string FDay;  // of the open file
  std::unique_ptr<spdlog::logger> FLog;
};

}  // namespace dravik
