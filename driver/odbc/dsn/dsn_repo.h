#pragma once

#include <string>

namespace dravik::driver {

// The data sources in the driver manager's "ODBC.INI": the user's or the system's, as the installer API's
// configuration mode says. A write that fails raises, with the API's message.
struct TDSNSettingsRepoRegistry {
  // Registers the data source with its driver.
  static void SaveDSN(const std::string& aName, const std::string& aDriver);
  static void DeleteDSN(const std::string& aName);
  static void SaveKey(const std::string& aName, const std::string& aKey, std::string aValue);
  // Empty when it is absent.
  static std::string GetKey(const std::string& aName, const std::string& aKey);
};

}  // namespace dravik::driver
