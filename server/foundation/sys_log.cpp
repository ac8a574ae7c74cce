#include "server/foundation/sys_log.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "platform/error.h"
#include "platform/files.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

std::string Framed(std::string_view aMarker) {
  return fmt::format("/{}/", aMarker);
}

bool HoldsOnlyMarkers(std::string_view aContent) {
  if (std::ranges::any_of(aContent, [](unsigned char byte) { return byte < ' '; })) return false;
  while (!aContent.empty()) {
    const std::size_t end = aContent.find('/', 1);
    if (aContent.front() != '/' || end == std::string_view::npos) return false;
    aContent.remove_prefix(end + 1);
  }
  return true;
}

struct TTrace {
  TFile FFile;
  std::string FContent;
};

// Nothing when the name belongs to anything but a trace file.
std::optional<TTrace> OpenTrace(const std::filesystem::path& aPath, int aFlags) {
  try {
    TFile file(aPath, aFlags | O_NOFOLLOW | O_NONBLOCK);
    struct stat status {};
    if (fstat(file.Descriptor(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
      return std::nullopt;
    }
    // The first byte tells a log or a program from a trace without reading all of it.
    std::string content(1, '\0');
    content.resize(file.Read(content.data(), 1));
    if (content == "/") content += file.ReadToEnd();
    if (!HoldsOnlyMarkers(content)) return std::nullopt;
    return TTrace{std::move(file), std::move(content)};
  } catch (const EOSError&) {
    return std::nullopt;
  }
}

}  // namespace

TSysLogFile& TSysLogFile::Init(std::string_view aFileName) {
  const bool isPlain = !aFileName.empty() && aFileName != "." && aFileName != ".." &&
                       aFileName.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
  const std::filesystem::path folder = isPlain ? Logger().Folder() : "";
  const std::lock_guard lock(FLock);
  FFileName = folder.empty() ? folder : folder / aFileName;
  return *this;
}

TSysLogFile& TSysLogFile::Save(std::string_view aMarker) {
  const std::lock_guard lock(FLock);
  if (FFileName.empty()) return *this;
  try {
    // Appending, because the server and a driver on its machine may share the file.
    std::optional<TFile> created = TFile::CreateExclusive(FFileName);
    auto trace = OpenTrace(FFileName, O_RDWR | O_APPEND);
    // A file that is there and empty is somebody else's: a fresh log, a lock file.
    if (trace && (created || !trace->FContent.empty())) trace->FFile.Write(Framed(aMarker));
  } catch (const EOSError& error) {
    Logger().Log(llDebug, error.what());
  }
  return *this;
}

bool TSysLogFile::Contains(std::string_view aMarker) const {
  const std::lock_guard lock(FLock);
  const auto trace = OpenTrace(FFileName, O_RDONLY);
  return trace && trace->FContent.find(Framed(aMarker)) != std::string::npos;
}

TSysLogFile& TSysLogFile::Clear() {
  const std::lock_guard lock(FLock);
  if (const auto trace = OpenTrace(FFileName, O_RDONLY); trace && !trace->FContent.empty()) {
    DeleteFile(FFileName);
  }
  return *this;
}

TSysLogFile& GlobalSysLog() {
  // Never destroyed, for the same reason as the process's logger.
  static auto* const trace = new TSysLogFile;
  return *trace;
}

}  // namespace dravik
