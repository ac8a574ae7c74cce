#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace dravik::test {

// The ODBC driver of this build.
std::filesystem::path BuiltDriver();

// Private ODBC files. While this lives the environment points to them, so they serve this process and the
// programs that it starts:
//   TOdbcFiles odbc;
//   odbc.AddDataSource("Bank", server.Address());
//   TOdbcConnection connection("DSN=Bank");
// It also moves $TMPDIR and the driver's log, and the user's state folder in which that log would lie
// without a data folder. Make it before starting threads of your own.
class TOdbcFiles {
 public:
  using TKeys = std::map<std::string, std::string>;

  TOdbcFiles();
  ~TOdbcFiles();

  // A user's data source for our driver and the server at "host:port". Unless aKeys says otherwise its alias
  // is BANK and its company BNK, without expansion.
  void AddDataSource(const std::string& aName, const std::string& aAddress, TKeys aKeys = {}) const;

  std::filesystem::path UserFile() const { return FFolder / "user.ini"; }
  std::filesystem::path SystemFile() const { return FFolder / "odbc.ini"; }
  std::filesystem::path DriverFile() const { return FFolder / "odbcinst.ini"; }

  // Where the driver downloads to.
  std::filesystem::path TempDir() const { return FFolder / "temp"; }
  // The driver's log and trace files. One for the process, as the driver's logger is.
  static std::filesystem::path LogDir();

 private:
  void SetVariable(const char* aName, const std::filesystem::path& aValue);

  TTempFolder FFolder;
  std::map<std::string, std::optional<std::string>> FVariablesBefore;
};

}  // namespace dravik::test
