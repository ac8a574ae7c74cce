#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"

namespace dravik {

struct ESettingsError : Exception {
  using Exception::Exception;
};

// Named texts and named sub-keys, in memory. A name is one level, never a path, and may hold any character.
// Names keep their spelling but are compared, and listed, without regard to the case of ASCII letters.
class TSettingsKey {
 public:
  using TValues = std::map<std::string, std::string, TLessIgnoringCase>;
  using TKeys = std::map<std::string, TSettingsKey, TLessIgnoringCase>;

  std::optional<std::string> Value(std::string_view aName) const;
  void SetValue(std::string_view aName, std::string aText);
  const TValues& Values() const { return FValues; }

  // Null when there is no such sub-key. Pointers and references stay good until that key is deleted.
  const TSettingsKey* FindKey(std::string_view aName) const;
  TSettingsKey* FindKey(std::string_view aName);
  // Makes the sub-key when it is missing.
  TSettingsKey& OpenKey(std::string_view aName);
  // With all that is below it; false when there was none.
  bool DeleteKey(std::string_view aName);
  // False, and nothing changed, when aOld is missing or another sub-key is named aNew.
  bool RenameKey(std::string_view aOld, std::string_view aNew);
  const TKeys& Keys() const { return FKeys; }

 private:
  TValues FValues;
  TKeys FKeys;
};

// "Ostrel Systems" under $XDG_CONFIG_HOME, else under ~/.config.
std::filesystem::path UserSettingsFolder();
// "Ostrel" under $XDG_STATE_HOME, else under ~/.local/state: what a user's programs keep between runs, such
// as logs.
std::filesystem::path UserStateFolder();

// One top-level key of the current user ("Driver", "Row Scout"), kept as the private file <name>.json.
// Names and texts are UTF-8 and read back exactly as written. Safe across threads and processes.
class TUserSettings {
 public:
  explicit TUserSettings(std::string_view aName, const std::filesystem::path& aFolder = UserSettingsFolder());

  // Empty when nothing was ever saved. Raises ESettingsError, naming the file, when that is damaged.
  TSettingsKey Read() const;

  // Hands the present content to aChange and saves the outcome as a whole, while other writers wait.
  // When aChange raises, or the file is damaged or cannot be written, the file stays as it was.
  void Update(const std::function<void(TSettingsKey&)>& aChange) const;

  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

}  // namespace dravik
