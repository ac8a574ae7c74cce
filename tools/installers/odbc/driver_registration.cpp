#include "tools/installers/odbc/driver_registration.h"

#include <odbcinst.h>

#include <array>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/odbc_installer.h"

namespace dravik {
namespace {

using TTextBuffer = std::array<char, 1000>;

void Check(BOOL aSucceeded, std::string_view aWhat) {
  if (!aSucceeded) throw Exception("Cannot {}: {}", aWhat, OdbcInstallerError());
}

// In the file that the configuration mode selects.
std::vector<std::string> OurDataSources() {
  std::vector<char> names(1 << 20);
  SQLGetPrivateProfileString(nullptr, nullptr, "", names.data(), static_cast<int>(names.size()) - 2,
                             "ODBC.INI");
  std::vector<std::string> ours;
  for (const char* name = names.data(); *name != '\0'; name += std::string_view(name).size() + 1) {
    TTextBuffer driver{};
    SQLGetPrivateProfileString(name, "Driver", "", driver.data(), driver.size(), "ODBC.INI");
    if (SameText(driver.data(), kDriverTitle)) ours.emplace_back(name);
  }
  return ours;
}

// SQLRemoveDriver accepts the request to do this, and leaves it undone.
void RemoveDataSources() {
  for (const UWORD mode : {ODBC_USER_DSN, ODBC_SYSTEM_DSN}) {
    SQLSetConfigMode(mode);
    for (const std::string& name : OurDataSources()) {
      Check(SQLRemoveDSNFromIni(name.c_str()), fmt::format("remove the data source \"{}\"", name));
    }
  }
}

}  // namespace

std::filesystem::path SystemDriverFolder() {
  return DRAVIK_ODBC_DRIVER_DIR;
}

unsigned InstallDriver(const std::filesystem::path& aLibrary) {
  if (std::error_code error; !is_regular_file(aLibrary, error)) {
    throw Exception("Cannot install the driver: {} does not exist.", aLibrary.string());
  }
  const std::string attributes =
      fmt::format("{0}{2}Driver={1}{2}Setup={1}{2}{2}", kDriverTitle, aLibrary.string(), '\0');
  TTextBuffer path{};
  WORD pathLength = 0;
  Check(SQLInstallDriverManager(path.data(), path.size(), &pathLength), "find the driver manager");
  path = {};
  DWORD usageCount = 0;
  Check(SQLInstallDriverEx(attributes.c_str(), nullptr, path.data(), path.size(), &pathLength,
                           ODBC_INSTALL_COMPLETE, &usageCount),
        "install the driver");
  return usageCount;
}

unsigned UninstallDriver() {
  DWORD usageCount = 0;
  Check(SQLRemoveDriver(kDriverTitle, SQL_TRUE, &usageCount), "uninstall the driver");
  if (usageCount == 0) RemoveDataSources();
  return usageCount;
}

}  // namespace dravik
