#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

// A PostgreSQL server of its own on a loopback port, with an empty UTF-8 database "postgres". It starts in
// about a second, and ends with this object or with the thread that made it. Unless the environment names
// other ODBC files, the process has those of this folder from then on.
class TPostgres {
 public:
  TPostgres();
  ~TPostgres();

  int Port() const { return FPort; }

  // For the superuser "dravik", through the Unicode ODBC driver. Ends in ";".
  std::string ConnectionString() const { return ConnectionString("dravik", FPassword); }
  std::string ConnectionString(std::string_view aUser, std::string_view aPassword) const;

  // Runs one or several statements as the superuser.
  void Execute(std::string_view aSql) const;

 private:
  TTempFolder FFolder;
  const int FPort;
  const std::string FPassword;
  std::optional<TChildProcess> FServer;
};

}  // namespace dravik::test
