#pragma once

#include <string>
#include <string_view>

#include "desktop/query/data/options.h"

namespace dravik {

constexpr std::string_view kGenericClass = "Generic";
constexpr std::string_view kSQLServerClass = "SQL Server";

// What the user says about a registered database.
struct TDatabaseSettings {
  std::string FName;
  std::string FDescription;
  std::string FDatabaseClass{kGenericClass};  // chooses how the catalogue is read
  TConnectOptions FConnect;
  TCursorLocation FCursorLocation = clUseServer;
  bool FKeepConnectionAlive = true;
  bool FSharedConnection = false;  // the explorer and all pages use one connection
  bool FRunAsync = false;          // a page runs its whole text, in a transaction, and shows messages

  bool operator==(const TDatabaseSettings&) const = default;
};

}  // namespace dravik
