#include "desktop/query/page/query_run.h"

#include "platform/error.h"

namespace dravik {

TCommandResult TQueryRun::Execute() const {
  TCommandResult result;
  FConnections->WithConnection(FConnectionID, FStop, [&](IDataConnection& connection) {
    if (!FInTransaction || !connection.SupportsTransactions()) {
      result = connection.Execute(FSql, FOptions, FStop);
      return;
    }
    connection.BeginTransaction();
    try {
      result = connection.Execute(FSql, FOptions, FStop);
      connection.Commit();
    } catch (...) {
      // On a link that is gone the rollback could only hide the first error.
      if (!connection.IsDead()) connection.Rollback();
      throw;
    }
  });
  return result;
}

}  // namespace dravik
