#include "desktop/query/catalog/database.h"

namespace dravik {
namespace {

auto ConnectionSettings(const TDatabaseSettings& aSettings) {
  return std::tie(aSettings.FConnect, aSettings.FDatabaseClass, aSettings.FKeepConnectionAlive,
                  aSettings.FSharedConnection);
}

}  // namespace

TQXADODatabase::TQXADODatabase(const TDatabaseSettings& aSettings, TConnector aConnector)
    : TQXDBObject(aSettings.FName, iiDatabase), FConnector(std::move(aConnector)) {
  Assign(aSettings);
}

void TQXADODatabase::Assign(const TDatabaseSettings& aSettings) {
  if (!FConnections || ConnectionSettings(aSettings) != ConnectionSettings(FSettings)) {
    FConnections = std::make_shared<TQXDBConnectionList>(aSettings, FConnector);
    SetInfo({});
    FObjectsLoaded = false;
  }
  FSettings = aSettings;
  FName = aSettings.FName;
  FDescription = aSettings.FDescription;
}

void TQXADODatabase::SetInfo(TDatabaseInfo aInfo) {
  FInfo = std::move(aInfo);
  UpdateDetails(FInfo.FVersion);
}

}  // namespace dravik
