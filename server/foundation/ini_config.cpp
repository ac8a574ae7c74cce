#include "server/foundation/ini_config.h"

#include "platform/files.h"
#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"

namespace dravik {

TIniConfig::TIniConfig(std::filesystem::path aPath, TEventBus& aBus) : FPath(std::move(aPath)), FBus(aBus) {
  if (std::error_code error; !std::filesystem::exists(FPath, error) && !error) {
    throw EFileNotFoundException("Cannot load \"{}\" configuration file.", FPath.string());
  }
  Load();
}

std::string TIniConfig::GetString(std::string_view aName) const {
  const std::lock_guard lock(FLock);
  const auto found = FValues.find(aName);
  return found == FValues.end() ? "" : found->second;
}

int TIniConfig::GetInteger(std::string_view aName, int aDefault) const {
  const std::lock_guard lock(FLock);
  const auto found = FValues.find(aName);
  return found == FValues.end() ? aDefault : TextToIntDef(found->second, aDefault);
}

void TIniConfig::OnFileChanged() {
  Logger().Log(llInfo, "File {} updated.", FPath.string());
  Load();
  FBus.Post(TConfigUpdatedEvent());
}

void TIniConfig::Load() {
  const std::string text = DecodeTextFile(ReadFile(FPath));
  decltype(FValues) values;
  for (std::string_view line : Split(text, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
      values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  const std::lock_guard lock(FLock);
  FValues.swap(values);
}

}  // namespace dravik
