#include "desktop/query/page/query_run.h"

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
      connection.Rollback();
      throw;
    }
  });
  return result;
}

}  // namespace dravik
