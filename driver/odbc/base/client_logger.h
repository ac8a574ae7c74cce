#pragma once

#include <atomic>

#include "server/foundation/log_file.h"
#include "server/foundation/logger.h"

namespace dravik::driver {

// The driver's log: a file named after the library, in "logs" of the data folder when this user may write
// there, else in "logs" of the user's own state folder.
class TClientLogger final : public ILogger {
 public:
  TClientLogger();

  void Write(TLogLevel aLevel, std::string_view aText) override;
  bool IsLoggable(TLogLevel aLevel) const override { return FLogLevel >= aLevel; }
  void Flush() override { FFile.Flush(); }
  void SetLevel(TLogLevel aLevel) override { FLogLevel = aLevel; }
  std::filesystem::path Folder() const override { return FFile.Folder(); }

 private:
  std::atomic<TLogLevel> FLogLevel = llError;
  TLogFile FFile;
};

// Makes a TClientLogger the process's logger, from the first call until the process ends.
void StartClientLogger();

}  // namespace dravik::driver
