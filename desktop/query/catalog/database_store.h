#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/query/catalog/database_settings.h"
#include "platform/user_settings.h"

namespace dravik {

// The registered databases in the user's settings, one key each. The 64-bit and the 32-bit program keep
// separate lists, since they see different drivers. Passwords are encrypted under the user's "rowscout.key".
class TDatabaseStore {
 public:
  explicit TDatabaseStore(const std::filesystem::path& aFolder = UserSettingsFolder());

  // A password that the key does not open, because the key was lost, reads as empty.
  std::vector<TDatabaseSettings> Load() const;
  // In place of the database that was stored as aOldName, if there is one.
  void Save(const TDatabaseSettings& aDatabase, const std::string& aOldName) const;
  void DeleteDatabase(const std::string& aName) const;

 private:
  std::string Encrypted(const std::string& aConnectionString) const;
  std::string Decrypted(const std::string& aConnectionString) const;

  TUserSettings FSettings;
  std::filesystem::path FKeyFile;
};

}  // namespace dravik
