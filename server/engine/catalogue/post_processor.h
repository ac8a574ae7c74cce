#pragma once

#include <string_view>

#include "platform/files.h"
#include "server/foundation/server_config.h"

namespace dravik {

// Turns a provider's catalogue answers into small SQLite files, shaped as the client's interface expects
// them. A failure raises and leaves no file. Safe to call from any thread.
class TPostProcessor {
 public:
  // aClientType is "odbc" or "jdbc"; any other raises.
  TPostProcessor(std::string_view aClientType, const TServerConfig& aConfig);

  // From [{"Name", "Desc"}]: the table "Data", with one row for each entry.
  TOwnedFile TablesList(std::string_view aJson) const;
  // From {"Name", "Fields", "Indexes"}: an empty table of that name, with those columns and indexes.
  TOwnedFile TablesFields(std::string_view aJson) const;

 private:
  struct TForm;
  static const TForm& FormOf(std::string_view aClientType);

  const TForm& FForm;
  const TServerConfig& FConfig;
};

}  // namespace dravik
