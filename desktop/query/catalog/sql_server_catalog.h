#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "desktop/query/catalog/catalog_loader.h"

namespace dravik {

std::string ReadSQLServerVersion(IDataConnection& aConnection, const std::stop_token& aStop);

// The catalogue views of SQL Server, which came with its version 9.
class TSQLServerCatalog {
 public:
  TSQLServerCatalog(IDataConnection& aConnection, std::string_view aVersion, std::stop_token aStop);

  // An older server has no catalogues, and raises for the rest.
  std::vector<std::string> Catalogs() const;
  std::vector<TCatalogObject> Objects(const std::string& aCatalog) const;
  std::vector<TColumnRow> Columns(const TObjectName& aTable) const;

 private:
  std::vector<std::vector<std::string>> QueryIn(const std::string& aCatalog, const std::string& aSql) const;

  IDataConnection& FConnection;
  int FMajorVersion;
  std::stop_token FStop;
};

}  // namespace dravik
