#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/query/catalog/database.h"
#include "desktop/query/catalog/object_types.h"

namespace dravik {

struct TCatalogObject {
  std::string FSchema;
  TObjectFolder FFolder;
  std::string FName;
  std::string FDescription;
};

struct TQXDBField {
  std::string FName;
  std::string FDetails;
  bool FNativeDataType;
};

struct TQXDBParameter {
  std::string FName;
  std::string FDetails;
  std::string FDescription;
  TParamType FParamType;
};

// Reads one level of a database's catalogue: through the driver's catalogue calls or, for the class
// "SQL Server", from the server's own views. Made on the window's thread, it copies what it needs of the
// database and is then used on a worker.
class TCatalogLoader {
 public:
  // aProgress is told, on the worker, what the loader is waiting for.
  TCatalogLoader(const TQXADODatabase& aDatabase, std::stop_token aStop,
                 std::function<void(std::string_view)> aProgress);

  TDatabaseInfo LoadCatalogs() const;
  // By schema, folder and name.
  std::vector<TCatalogObject> LoadObjects(const std::optional<std::string>& aCatalog) const;
  std::vector<TQXDBField> LoadFields(const TObjectName& aTable) const;
  std::vector<TIndexRow> LoadIndexes(const TObjectName& aTable) const;
  std::vector<TQXDBParameter> LoadParameters(const TObjectName& aProcedure) const;

 private:
  void Read(std::string_view aActivity, const std::function<void(IDataConnection&)>& aWork) const;
  std::vector<TCatalogObject> ReadGenericObjects(IDataConnection& aConnection,
                                                 const std::optional<std::string>& aCatalog) const;

  std::shared_ptr<TQXDBConnectionList> FConnections;
  std::string FDatabaseClass;
  std::string FVersion;
  TMetaTypes FMetaTypes;
  std::stop_token FStop;
  std::function<void(std::string_view)> FProgress;
};

}  // namespace dravik
