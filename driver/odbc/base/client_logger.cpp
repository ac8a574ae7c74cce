#include "driver/odbc/base/client_logger.h"

#include <unistd.h>

#include "driver/odbc/base/library_path.h"
#include "platform/program.h"
#include "platform/user_settings.h"

namespace dravik::driver {
namespace {

bool IsWritableFolder(const std::filesystem::path& aFolder) {
  std::error_code error;
  std::filesystem::create_directories(aFolder, error);
  return std::filesystem::is_directory(aFolder, error) && access(aFolder.c_str(), W_OK | X_OK) == 0;
}

// The driver runs in whichever application loaded it, as whichever user started that. The data folder is
// often the server's alone; then the user's own folder takes the log.
std::filesystem::path LogFolder() {
  const std::filesystem::path shared = GetConfigFolder() / "logs";
  if (IsWritableFolder(shared)) return shared;
  try {
    return UserStateFolder() / "logs";
  } catch (const std::exception&) {
    return shared;  // a user without a home logs nothing
  }
}

}  // namespace

TClientLogger::TClientLogger() : FFile(LogFolder(), LibraryPath().stem()) {
  // The trace file lies there too, and may be written before any log entry is.
  FFile.SetFolder(FFile.Folder());
}

void TClientLogger::Write(TLogLevel aLevel, std::string_view aText) {
  if (aLevel != llNone) FFile.Write(aLevel, aText);
}

void StartClientLogger() {
  static TClientLogger logger;
  static const TLoggerScope scope(logger);
}

}  // namespace dravik::driver
