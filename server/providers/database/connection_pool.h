#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_bus.h"
#include "server/model/alias.h"
#include "server/providers/database/connection.h"

namespace dravik {

// What the pool needs to know to lend a connection.
struct TConnectionRequest {
  // A connection is lent again only for the very definition that it was opened with, so a session from
  // before a data source was changed cannot leave others a connection to the old database.
  const TAlias& FAlias;
  // Opens and tests a new connection.
  std::function<std::unique_ptr<IDbConnection>()> FBuilder;
  // Whether a connection that has been idle for long still works.
  std::function<bool(IDbConnection&)> FChecker;
  // Cancels the statement.
  std::stop_token FStop;
  // Passes the idle connections over, as a retry after a broken link must.
  bool FFresh = false;
};

// Keeps the relational providers' connections open for reuse across jobs and sessions. It must outlive those
// providers and the pools whose threads use it, so make it before the engine. Safe to call from any thread;
// nothing waits for a database while holding its lock.
class TConnectionPool {
 public:
  using TClock = std::chrono::steady_clock;

  // aBus is where the worker pools report the end of a thread.
  explicit TConnectionPool(TEventBus& aBus, std::function<TClock::time_point()> aNow = TClock::now);
  ~TConnectionPool();

  // The connection returns to the pool when the rows are released.
  std::unique_ptr<IDbRows> Execute(const TConnectionRequest& aRequest, const std::string& aSql,
                                   const TDbParams& aParams = {});
  // For a statement without rows.
  void ExecutePrepared(const TConnectionRequest& aRequest, const std::string& aSql);
  std::vector<TDbColumn> GetFields(const TConnectionRequest& aRequest, std::string_view aTableName);

  // Closes the idle connections that the calling thread opened.
  void EndCurrentThread();
  // Closes the idle connections of a data source, and those in use as they return.
  void DisableConnections(std::string_view aName);

 private:
  struct TRecord;
  class TLease;
  class TLeasedRows;
  // A record moves between lists by splicing, so it keeps its place in memory.
  using TRecords = std::list<TRecord>;

  TRecords::iterator Take(const TConnectionRequest& aRequest);
  void Return(TRecords::iterator aRecord) noexcept;
  void OnLinkError(TRecord& aRecord);
  TRecords TakeIdle(const std::function<bool(const TRecord&)>& aWhich);
  void Destroy(TRecords& aRecords) noexcept;

  const std::function<TClock::time_point()> FNow;
  std::atomic<int> FCount = 0;  // of open connections
  std::mutex FLock;             // guards both lists and the flags of their records
  TRecords FIdle;               // the one idle longest first
  TRecords FActive;
  TSubscription FWorkerFinished;
};

}  // namespace dravik
