#include "server/foundation/foundation.h"

#include "platform/thread.h"

namespace dravik {

TFoundation::TFoundation(const std::filesystem::path& aConfigFolder, bool aEchoLogToConsole)
    : FConfig(aConfigFolder / "config.ini", FEventBus),
      FServerConfig(FConfig, aConfigFolder),
      FLogger(FServerConfig, FEventBus, aEchoLogToConsole),
      FLoggerScope(FLogger),
      FFileWatch(aConfigFolder, FEventBus),
      FConfigWatch(FFileWatch.Subscribe("config.ini", [this] { FConfig.OnFileChanged(); })),
      // An operator who follows the log of a quiet server should not have to wait for a full buffer.
      FLogFlusher(StartThread("LogFlusher", [this](const std::stop_token& stop) {
        while (SleepUnlessStopped(stop, std::chrono::seconds(1))) FLogger.Flush();
      })) {}

}  // namespace dravik
