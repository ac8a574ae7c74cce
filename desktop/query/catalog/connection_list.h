#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>

#include "desktop/query/catalog/database_settings.h"
#include "desktop/query/data/data_connection.h"

namespace dravik {

constexpr int kExplorerConnectionID = 0;

// The connections of one database: one for the explorer and one for each page, or one for all when the
// database says so. Those who want the same connection take turns. Safe to call from any thread.
class TQXDBConnectionList {
 public:
  TQXDBConnectionList(TDatabaseSettings aSettings, TConnector aConnector);

  // Waits for the connection of that id, opens it when it is not open or its link was lost, and lends it to
  // aWork. Afterwards it is closed unless the database keeps or shares its connections. A stop request during
  // the wait raises.
  void WithConnection(int aID, const std::stop_token& aStop,
                      const std::function<void(IDataConnection&)>& aWork);

 private:
  struct TQXADOConnection {
    bool FLocked = false;
    std::unique_ptr<IDataConnection> FConnection;  // belongs to whoever has locked it
  };

  TQXADOConnection& LockConnection(int aID, const std::stop_token& aStop);
  void FreeConnection(TQXADOConnection& aEntry);

  const TDatabaseSettings FSettings;
  const TConnector FConnector;
  std::mutex FLock;  // guards FEntries and their FLocked
  std::condition_variable_any FFreed;
  std::map<int, TQXADOConnection> FEntries;
};

}  // namespace dravik
