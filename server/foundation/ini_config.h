#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/event_bus.h"

namespace dravik {

struct EFileNotFoundException : Exception {
  using Exception::Exception;
};

// Posted after each reload, on the thread that reloaded.
struct TConfigUpdatedEvent {};

// The name=value lines of "config.ini". Names ignore case, nothing is trimmed, and the first line of a name
// wins. Safe to call from any thread.
class TIniConfig {
 public:
  TIniConfig(std::filesystem::path aPath, TEventBus& aBus);

  // Empty for a missing key.
  std::string GetString(std::string_view aName) const;
  // aDefault for a missing key, or a value that is no 32-bit integer.
  int GetInteger(std::string_view aName, int aDefault) const;

  // Reloads. When the file cannot be read this raises, and the values stay as they were.
  void OnFileChanged();

 private:
  void Load();

  const std::filesystem::path FPath;
  TEventBus& FBus;
  mutable std::mutex FLock;  // guards FValues
  std::map<std::string, std::string, TLessIgnoringCase> FValues;
};

}  // namespace dravik
