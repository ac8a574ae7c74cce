#include "server/foundation/server_logger.h"

#include <cstdio>

#include "platform/program.h"

namespace dravik {

TServerLogger::TServerLogger(const TServerConfig& aConfig, TEventBus& aBus, bool aEchoToConsole)
    : FConfig(aConfig), FFile(ProgramPath().parent_path(), ProgramPath().stem(), aEchoToConsole) {
  SetConfigParams();
  FConfigUpdated = aBus.Subscribe<TConfigUpdatedEvent>([this](const auto&) { OnConfigUpdated(); });
}

TLogLevel TServerLogger::GetLevel() const {
  const int level = FConfig.LogLevel();
  return level >= llError && level <= llAll ? static_cast<TLogLevel>(level) : llNone;
}

void TServerLogger::Write(TLogLevel aLevel, std::string_view aText) {
  constexpr std::string_view kProgressTick = "#";
  if (aText == kProgressTick) return;
  if (aLevel == llAll) {
    std::printf("%.*s\n", static_cast<int>(aText.size()), aText.data());
  } else if (aLevel != llTrace || GetLevel() == llAll) {
    FFile.Write(aLevel, aText);
  }
}

void TServerLogger::OnConfigUpdated() {
  Log(llInfo, "Load server configuration.");
  SetConfigParams();
}

void TServerLogger::SetConfigParams() {
  const std::filesystem::path folder = FConfig.LogDir();
  FFile.SetFolder(folder.empty() ? ProgramPath().parent_path() : folder);
}

}  // namespace dravik
