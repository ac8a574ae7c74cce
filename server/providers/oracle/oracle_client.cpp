#include "server/providers/oracle/oracle_client.h"

#include <string.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/odbc/connection.h"

namespace dravik {
namespace {

// Empty when the folder has none, or is none.
std::string NewestLibraryIn(const std::filesystem::path& aFolder) {
  std::string newest;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder, ignored)) {
    const std::string path = entry.path().string();
    if (entry.path().filename().string().starts_with("libsqora.so") &&
        strverscmp(path.c_str(), newest.c_str()) > 0) {
      newest = path;
    }
  }
  return newest;
}

std::string OracleDriver(const std::filesystem::path& aFolder) {
  if (std::string library = NewestLibraryIn(aFolder); !library.empty()) return library;
  if (auto registered = FindOdbcDriver("Oracle")) return *std::move(registered);
  throw Exception(
      "Oracle's ODBC library (libsqora.so) was not found{}. Set \"OracleLibPath64\" in config.ini "
      "to the folder of the Oracle client.",
      aFolder.empty() ? "" : " in " + aFolder.string());
}

}  // namespace

TOdbcAttributes OracleLogin(const TAlias& aAlias, const TServerConfig& aConfig) {
  return {
      {"DRIVER", OracleDriver(aConfig.OracleLibPath64())},
      {"DBQ", aAlias.GetHost()},
      {"UID", aAlias.GetUser()},
      {"PWD", aAlias.GetPassword()},
      {"NUM", "US"},  // a sum comes with a decimal point, whatever the client's language
  };
}

}  // namespace dravik
