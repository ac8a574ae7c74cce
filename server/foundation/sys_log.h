#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

namespace dravik {

// The trace file that a connection names with "SysLog": markers, each between two slashes, from which a
// test harness learns the paths that a query took. A client chooses the name, so a file that holds anything
// but markers, or is a link, is never written or deleted. Never raises. Safe to call from any thread.
class TSysLogFile {
 public:
  // Names the file, in the folder of the process's logger. Anything but a plain file name ends the trace.
  TSysLogFile& Init(std::string_view aFileName);
  TSysLogFile& Save(std::string_view aMarker);
  bool Contains(std::string_view aMarker) const;
  // Deletes the file.
  TSysLogFile& Clear();

 private:
  mutable std::mutex FLock;  // guards FFileName and the file
  std::filesystem::path FFileName;
};

// The process's one trace: the last connection made decides its file.
TSysLogFile& GlobalSysLog();

}  // namespace dravik
