#include "tests/support/driver/odbc_files.h"

#include <odbcinst.h>

#include <cstdlib>

#include "platform/error.h"
#include "platform/odbc_installer.h"
#include "tests/support/places.h"

namespace dravik::test {

std::filesystem::path BuiltDriver() {
  return BuildFolder() / "lib" / DRAVIK_DRIVER_FILE;
}

TOdbcFiles::TOdbcFiles() {
  for (const auto& file : {UserFile(), SystemFile(), DriverFile()}) FFolder.Write(file.filename(), "");
  create_directory(TempDir());
  SetVariable("OSTREL_DATA_DIR", LogDir().parent_path());
  SetVariable("ODBCINI", UserFile());
  SetVariable("ODBCSYSINI", FFolder.Path());
  SetVariable("TMPDIR", TempDir());
  SetVariable("XDG_STATE_HOME", FFolder / "state");
}

TOdbcFiles::~TOdbcFiles() {
  for (const auto& [name, value] : FVariablesBefore) {
    value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
}

void TOdbcFiles::AddDataSource(const std::string& aName, const std::string& aAddress, TKeys aKeys) const {
  // By path, not by title: the driver manager looks at $ODBCSYSINI only once in a process.
  aKeys.insert({{"Driver", BuiltDriver()},
                {"host", aAddress},
                {"alias", "BANK (Sample bank)"},
                {"company", "BNK (Head office)"},
                {"autoexpand", "0"}});
  for (const auto& [key, value] : aKeys) {
    if (!SQLWritePrivateProfileString(aName.c_str(), key.c_str(), value.c_str(), "ODBC.INI")) {
      throw Exception("Cannot write {}: {}", UserFile().string(), OdbcInstallerError());
    }
  }
}

std::filesystem::path TOdbcFiles::LogDir() {
  static const TTempFolder dataFolder;
  return dataFolder / "logs";
}

void TOdbcFiles::SetVariable(const char* aName, const std::filesystem::path& aValue) {
  const char* before = std::getenv(aName);
  FVariablesBefore[aName] = before ? std::optional<std::string>(before) : std::nullopt;
  setenv(aName, aValue.c_str(), 1);
}

}  // namespace dravik::test
