#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/query/catalog/connection_list.h"
#include "desktop/query/catalog/database_settings.h"
#include "desktop/query/catalog/db_object.h"
#include "desktop/query/catalog/meta_types.h"

namespace dravik {

// What a database says about itself when it is first opened.
struct TDatabaseInfo {
  std::string FVersion;  // of SQL Server; empty for other classes
  bool FHasCatalogs = true;
  std::vector<std::string> FCatalogs;
  TMetaTypes FMetaTypes;
};

// A registered database. For the window's thread; workers take Connections along, which may outlive it.
class TQXADODatabase final : public TQXDBObject {
 public:
  TQXADODatabase(const TDatabaseSettings& aSettings, TConnector aConnector);

  const TDatabaseSettings& Settings() const { return FSettings; }
  // When the settings may lead elsewhere than before, the open connections and all that was read are given
  // up.
  void Assign(const TDatabaseSettings& aSettings);

  const std::shared_ptr<TQXDBConnectionList>& Connections() const { return FConnections; }

  const TDatabaseInfo& Info() const { return FInfo; }
  void SetInfo(TDatabaseInfo aInfo);

 private:
  TDatabaseSettings FSettings;
  TConnector FConnector;
  std::shared_ptr<TQXDBConnectionList> FConnections;
  TDatabaseInfo FInfo;
};

using TDatabasePtr = std::shared_ptr<TQXADODatabase>;

}  // namespace dravik
