#include "server/providers/database/connection_pool.h"

#include <gmock/gmock.h>

#include <future>

#include "server/pipeline/worker_pool.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/relational/stand_in_database.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kQuery = "SELECT 1 FROM DUAL";

class ConnectionPoolTest : public testing::Test {
 protected:
  TConnectionRequest Request(const TAlias& aAlias) {
    return {.FAlias = aAlias,
            .FBuilder = [this] { return FDatabase.Connector()({}); },
            .FChecker =
                [this](IDbConnection&) {
                  ++FChecks;
                  return FCheckPasses;
                }};
  }
  std::unique_ptr<IDbRows> Borrow(const TAlias& aAlias) { return FPool.Execute(Request(aAlias), kQuery); }

  // The number of the connection that the next statement runs on.
  int NextConnection(const TAlias& aAlias) {
    Borrow(aAlias);
    return FDatabase.Statements(kQuery).back().FConnection;
  }

  const TAlias FLive = TAlias().SetName("T24_LIVE").SetHost("one");
  const TAlias FOther = TAlias().SetName("OTHER").SetHost("one");
  TCapturedLog FLog;
  TStandInDatabase FDatabase{samples::TBank({.FCustomers = 1, .FAccounts = 1})};
  TConnectionPool::TClock::time_point FNow;
  int FChecks = 0;
  bool FCheckPasses = true;
  TEventBus FBus;
  TConnectionPool FPool{FBus, [this] { return FNow; }};
};

TEST_F(ConnectionPoolTest, LendsTheConnectionIdleLongestOfTheSameDefinition) {
  auto first = Borrow(FLive);
  auto second = Borrow(FLive);
  second.reset();
  first.reset();
  EXPECT_EQ(NextConnection(FLive), 2);
  EXPECT_EQ(NextConnection(FLive), 1);
  EXPECT_EQ(NextConnection(FOther), 3);
  EXPECT_EQ(NextConnection(TAlias(FLive).SetHost("two")), 4);
  EXPECT_EQ(FPool.GetFields(Request(FLive), "T24.F_SPF").at(1).FName, "XMLRECORD");
  EXPECT_EQ(FDatabase.ConnectionsOpen(), 4);
}

TEST_F(ConnectionPoolTest, ChecksAConnectionOnlyAfterSixtyIdleSeconds) {
  Borrow(FLive);
  FNow += 60'900ms;
  EXPECT_EQ(NextConnection(FLive), 1);
  EXPECT_EQ(FChecks, 0);

  FNow += 61s;
  EXPECT_EQ(NextConnection(FLive), 1);
  EXPECT_EQ(FChecks, 1);

  FNow += 61s;
  FCheckPasses = false;
  EXPECT_EQ(NextConnection(FLive), 2);
  EXPECT_EQ(FDatabase.ConnectionsOpen(), 1);
  EXPECT_THAT(FLog.Text(), HasSubstr("Pool: RESET connection"));

  FNow += 61s;
  TConnectionRequest unreachable = Request(FLive);
  unreachable.FBuilder = []() -> std::unique_ptr<IDbConnection> { throw EDatabaseError("down"); };
  EXPECT_EQ(ErrorOf([&] { FPool.Execute(unreachable, kQuery); }), "EDatabaseError: down");
  EXPECT_EQ(NextConnection(FLive), 3);
}

TEST_F(ConnectionPoolTest, KeepsAConnectionAfterAStatementErrorButNotAfterALinkError) {
  EXPECT_THAT(ErrorOf([&] { FPool.ExecutePrepared(Request(FLive), "delete from nowhere"); }),
              HasSubstr("nowhere"));
  EXPECT_EQ(NextConnection(FLive), 1);

  FDatabase.BreakLink(kQuery, 0);
  auto rows = Borrow(FLive);
  Borrow(FLive);
  EXPECT_THAT(ErrorOf([&] { rows->Next(); }), HasSubstr("ORA-03113"));
  rows.reset();
  EXPECT_EQ(FDatabase.ConnectionsOpen(), 1);
  EXPECT_EQ(NextConnection(FLive), 2);
  EXPECT_EQ(NextConnection(FLive), 2);
  EXPECT_EQ(FChecks, 1) << "the idle one may have broken too";
}

TEST_F(ConnectionPoolTest, DisablingClosesIdleConnectionsNowAndBusyOnesOnReturn) {
  auto busy = Borrow(FLive);
  Borrow(FLive);
  Borrow(FOther);
  FPool.DisableConnections("t24 live");
  EXPECT_EQ(FDatabase.ConnectionsOpen(), 2);
  EXPECT_TRUE(busy->Next());
  busy.reset();
  EXPECT_EQ(FDatabase.ConnectionsOpen(), 1);
  EXPECT_EQ(NextConnection(FOther), 3);
  EXPECT_EQ(NextConnection(FLive), 4);
}

TEST_F(ConnectionPoolTest, ASlowLoginHoldsUpNobodyAndCanBeDisabledMeanwhile) {
  std::promise<void> loggingIn;
  std::promise<void> answer;
  TConnectionRequest slow = Request(FLive);
  slow.FBuilder = [&] {
    loggingIn.set_value();
    answer.get_future().wait();
    return FDatabase.Connector()({});
  };
  std::jthread caller([&] { FPool.Execute(slow, kQuery); });
  loggingIn.get_future().wait();

  EXPECT_EQ(NextConnection(FOther), 1);
  FPool.DisableConnections("T24_LIVE");
  answer.set_value();
  caller.join();
  EXPECT_EQ(FDatabase.ConnectionsOpen(), 1);
}

TEST_F(ConnectionPoolTest, AThreadThatEndsClosesTheIdleConnectionsThatItOpened) {
  std::jthread([&] { FPool.EndCurrentThread(); }).join();
  EXPECT_THAT(FLog.Text(), Not(HasSubstr("CLEAR")));

  Borrow(FOther);
  std::unique_ptr<IDbRows> busy;
  std::jthread([&] {
    busy = Borrow(FLive);
    Borrow(FLive);
    FBus.Post(TWorkerFinished{});
  }).join();
  EXPECT_THAT(FLog.Text(), HasSubstr("Pool: CLEAR thread"));
  EXPECT_EQ(FDatabase.ConnectionsOpen(), 2);
  EXPECT_TRUE(busy->Next());
}

}  // namespace
}  // namespace dravik::test
