#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/odbc/handle.h"
#include "tests/soak/queries.h"

namespace dravik::soak {

// What became of a query. It had exactly its rows when both texts are empty.
struct TOutcome {
  std::string FError;  // as the driver reported it
  std::string FFault;  // how an answer that was reported as a success is wrong
  bool FWasCancelled = false;
};

// An application with one connection through the driver manager. For one thread.
class TClient {
 public:
  explicit TClient(std::string aConnectionString) : FConnectionString(std::move(aConnectionString)) {}
  ~TClient() { Disconnect(); }

  // Connects if need be. With aCancelAfter, another thread cancels the statement if it is still at work then.
  TOutcome Run(const TQuery& aQuery, std::optional<std::chrono::milliseconds> aCancelAfter);

  // Until then, queries share one statement.
  void FreeStatement() { FStatement.reset(); }
  void Disconnect();

 private:
  void Connect();
  void Open(const TQuery& aQuery);
  TRows Fetch(TCall aCall);
  std::string Value(int aColumn, bool aIsFloat);
  std::string FindFault(const TQuery& aQuery);

  const std::string FConnectionString;
  const TOdbcHandle FEnvironment = TOdbcHandle::NewEnvironment();
  std::optional<TOdbcHandle> FConnection;
  std::optional<TOdbcHandle> FStatement;
};

}  // namespace dravik::soak
