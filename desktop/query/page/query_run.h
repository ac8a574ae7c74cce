#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "desktop/query/catalog/connection_list.h"

namespace dravik {

// One execution of a page's SQL, with all that its worker needs; it may outlive the page and the database.
struct TQueryRun {
  // Blocks until all rows are read. A failure or a stop request raises, and rolls the transaction back.
  TCommandResult Execute() const;

  std::shared_ptr<TQXDBConnectionList> FConnections;
  int FConnectionID = 0;
  std::string FSql;
  TCommandOptions FOptions;
  bool FInTransaction = false;  // where the database has transactions
  std::stop_token FStop;
};

}  // namespace dravik
