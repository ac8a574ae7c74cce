#pragma once

#include "platform/event_bus.h"
#include "server/foundation/log_file.h"
#include "server/foundation/logger.h"
#include "server/foundation/server_config.h"

namespace dravik {

// The server's log, named after the program. Level and folder follow the configuration while it runs.
class TServerLogger final : public ILogger {
 public:
  TServerLogger(const TServerConfig& aConfig, TEventBus& aBus, bool aEchoToConsole);

  void Write(TLogLevel aLevel, std::string_view aText) override;
  void WriteCall(std::string_view aText) override { FFile.Write(llTrace, aText); }
  bool IsLoggable(TLogLevel aLevel) const override { return GetLevel() >= aLevel; }
  void Flush() override { FFile.Flush(); }
  std::filesystem::path Folder() const override { return FFile.Folder(); }

 private:
  TLogLevel GetLevel() const;
  void OnConfigUpdated();
  void SetConfigParams();

  const TServerConfig& FConfig;
  TLogFile FFile;
  TSubscription FConfigUpdated;
};

}  // namespace dravik
