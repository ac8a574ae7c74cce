#include "driver/odbc/dsn/dsn_repo.h"

#include <odbcinst.h>

#include <algorithm>
#include <array>

#include "platform/error.h"
#include "platform/odbc_installer.h"

namespace dravik::driver {
namespace {

constexpr const char* kProfile = "ODBC.INI";

void CheckWrite(BOOL aSucceeded, const std::string& aName) {
  if (!aSucceeded) throw Exception("Cannot write the data source \"{}\": {}", aName, OdbcInstallerError());
}

}  // namespace

void TDSNSettingsRepoRegistry::SaveDSN(const std::string& aName, const std::string& aDriver) {
  CheckWrite(SQLWriteDSNToIni(aName.c_str(), aDriver.c_str()), aName);
}

void TDSNSettingsRepoRegistry::DeleteDSN(const std::string& aName) {
  CheckWrite(SQLRemoveDSNFromIni(aName.c_str()), aName);
}

void TDSNSettingsRepoRegistry::SaveKey(const std::string& aName, const std::string& aKey,
                                       std::string aValue) {
  if (aName.empty()) throw Exception("DSN not set.");
  // Descriptions come from a server; a line break in one would start a key of its choosing.
  std::ranges::replace_if(
      aValue, [](unsigned char byte) { return byte < ' '; }, ' ');
  CheckWrite(SQLWritePrivateProfileString(aName.c_str(), aKey.c_str(), aValue.c_str(), kProfile), aName);
}

std::string TDSNSettingsRepoRegistry::GetKey(const std::string& aName, const std::string& aKey) {
  if (aName.empty()) return {};
  std::array<char, 1000> value{};
  SQLGetPrivateProfileString(aName.c_str(), aKey.c_str(), "", value.data(), value.size(), kProfile);
  return value.data();
}

}  // namespace dravik::driver
