#include "driver/odbc/base/client_logger.h"

#include "driver/odbc/base/library_path.h"
#include "platform/program.h"

namespace dravik::driver {

TClientLogger::TClientLogger() : FFile(GetConfigFolder() / "logs", LibraryPath().stem()) {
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
