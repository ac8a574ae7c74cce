#include "desktop/query/catalog/connection_list.h"

#include "platform/error.h"

namespace dravik {

TQXDBConnectionList::TQXDBConnectionList(TDatabaseSettings aSettings, TConnector aConnector)
    : FSettings(std::move(aSettings)), FConnector(std::move(aConnector)) {}

void TQXDBConnectionList::WithConnection(int aID, const std::stop_token& aStop,
                                         const std::function<void(IDataConnection&)>& aWork) {
  TQXADOConnection& entry = LockConnection(aID, aStop);
  try {
    if (entry.FConnection && entry.FConnection->IsDead()) entry.FConnection.reset();
    if (!entry.FConnection) entry.FConnection = FConnector(FSettings.FConnect);
    aWork(*entry.FConnection);
  } catch (...) {
    FreeConnection(entry);
    throw;
  }
  FreeConnection(entry);
}

TQXDBConnectionList::TQXADOConnection& TQXDBConnectionList::LockConnection(int aID,
                                                                           const std::stop_token& aStop) {
  std::unique_lock lock(FLock);
  TQXADOConnection& entry = FEntries[FSettings.FSharedConnection ? kExplorerConnectionID : aID];
  FFreed.wait(lock, aStop, [&] { return !entry.FLocked; });
  if (aStop.stop_requested()) throw Exception("The wait for the connection was cancelled.");
  entry.FLocked = true;
  return entry;
}

void TQXDBConnectionList::FreeConnection(TQXADOConnection& aEntry) {
  if (!FSettings.FSharedConnection && !FSettings.FKeepConnectionAlive) aEntry.FConnection.reset();
  const std::lock_guard lock(FLock);
  aEntry.FLocked = false;
  FFreed.notify_all();
}

}  // namespace dravik
