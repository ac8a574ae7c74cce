#pragma once

#include <filesystem>
#include <thread>

#include "platform/event_bus.h"
#include "server/foundation/file_watch.h"
#include "server/foundation/ini_config.h"
#include "server/foundation/server_config.h"
#include "server/foundation/server_logger.h"
#include "server/foundation/system_monitor.h"

namespace dravik {

// What every server-side program starts first and ends last: the watched configuration of a data folder,
// the log (which becomes the process's logger) and the system monitor.
class TFoundation {
 public:
  // Raises EFileNotFoundException without "config.ini".
  explicit TFoundation(const std::filesystem::path& aConfigFolder, bool aEchoLogToConsole = false);

  TEventBus& EventBus() { return FEventBus; }
  TFileWatch& FileWatch() { return FFileWatch; }
  TIniConfig& Config() { return FConfig; }
  const TServerConfig& ServerConfig() const { return FServerConfig; }
  TSystemMonitor& SystemMonitor() { return FSystemMonitor; }

 private:
  TEventBus FEventBus;
  TIniConfig FConfig;
  TServerConfig FServerConfig;
  TServerLogger FLogger;
  TLoggerScope FLoggerScope;
  TSystemMonitor FSystemMonitor;
  TFileWatch FFileWatch;
  TSubscription FConfigWatch;
  std::jthread FLogFlusher;
};

}  // namespace dravik
