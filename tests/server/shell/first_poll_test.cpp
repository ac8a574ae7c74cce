#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <nlohmann/json.hpp>
#include <semaphore>

#include "server/shell/services/rest_server.h"
#include "tests/server/engine/tables.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using nlohmann::json;

// A held poll would wait for a day here, so one that answers was either woken or never held.
class FirstPoll : public Test {
 protected:
  static constexpr int kPlaces = 2;

  FirstPoll() {
    TMemoryTable table = NumbersTable("NUMBERS", 3);
    table.FOnSelect = [this](IJobInfo& job) {
      WaitUntil([&] { return job.GetId() <= FLastJobToEnd || job.IsStopped(); }, 1h);
    };
    FComponents.ProviderList().Register("MEMORY", [table](const TAlias& alias, TProviderContext& context) {
      return std::make_unique<TMemoryProvider>(alias, context, std::make_shared<TMemoryTables>(1, table));
    });
    FComponents.AliasList().Add("BANK", TAlias().SetAliasType("MEMORY").SetHost("memory"));
    FSession = Call("Connect", json::array({"alias=BANK;client=odbc;spu=1;pc=1;ver=3"}))["SessionId"];
  }

  // A test that fails must not leave a poll waiting.
  void TearDown() override { FComponents.JobList().CancelAll("The test is over."); }

  json Call(const std::string& aMethod, const json& aArguments) {
    const THttpAnswer answer = FServer.Handle({.FMethod = "POST",
                                               .FPath = "/root/OdbcApi." + aMethod,
                                               .FBody = aArguments.dump(),
                                               .FRemoteIp = "127.0.0.1"});
    return json::parse(answer.FJson)["result"]["Result"];
  }

  int Execute() { return Call("Execute", {FSession, "select N from NUMBERS", 0})["JobId"]; }

  void BeginPoll(int aJobId) {
    FPolls.push_back(std::async(std::launch::async, [=, this] {
      return Call("GetJobStatus", {FSession, aJobId});
    }));
  }

  bool PollsAnswer(int aCount) {
    const auto hasAnswered = [](const auto& poll) { return poll.wait_for(0s) == std::future_status::ready; };
    return WaitUntil([&] { return std::ranges::count_if(FPolls, hasAnswered) >= aCount; });
  }

  std::vector<int> TakeStatuses() {
    std::vector<int> statuses;
    for (auto& poll : std::exchange(FPolls, {})) statuses.push_back(poll.get()["Status"]);
    return statuses;
  }

  std::atomic<int> FLastJobToEnd = 0;
  TDataFolder FFolder;
  TFoundation FFoundation{FFolder.Path()};
  TServerComponents FComponents{FFoundation};
  TWaitingRoom FRoom{kPlaces, 24h};
  TOdbcRestServer FServer{FComponents, FRoom};
  std::vector<std::future<json>> FPolls;
  int FSession = 0;
};

TEST_F(FirstPoll, WaitsForTheJobsEndWhileThereIsAPlace) {
  // The second round needs the places that the first gives back.
  for (int round = 1; round <= 2; ++round) {
    for (int job = 0; job <= kPlaces; ++job) BeginPoll(Execute());
    ASSERT_TRUE(PollsAnswer(1));
    FLastJobToEnd += kPlaces + 1;
    ASSERT_TRUE(PollsAnswer(kPlaces + 1));
    EXPECT_THAT(TakeStatuses(), UnorderedElementsAre(jsRunning, jsFinished, jsFinished));
  }
}

TEST_F(FirstPoll, ACancelEndsTheWaitAndLaterPollsHaveNone) {
  const int job = Execute();
  BeginPoll(job);
  BeginPoll(job);
  ASSERT_TRUE(PollsAnswer(1));
  Call("CancelJob", {FSession, job});
  ASSERT_TRUE(PollsAnswer(2));
  EXPECT_THAT(TakeStatuses(), UnorderedElementsAre(jsRunning, jsCanceled));
}

// A host in the middle of a read that no stop can break off holds the job's thread, not the client's cancel,
// nor the end of the job.
TEST_F(FirstPoll, ACancelReturnsWhileTheHostStillReads) {
  std::binary_semaphore hostAnswers(0);
  std::atomic<bool> reading = false;
  TMemoryTable table = NumbersTable("HELD", 3);
  table.FRecordAt = [&, numbers = table.FRecordAt](int aIndex) {
    reading = true;
    hostAnswers.acquire();
    hostAnswers.release();
    return numbers(aIndex);
  };
  FComponents.ProviderList().Register("HELD", [table](const TAlias& alias, TProviderContext& context) {
    return std::make_unique<TMemoryProvider>(alias, context, std::make_shared<TMemoryTables>(1, table));
  });
  FComponents.AliasList().Add("HELD", TAlias().SetAliasType("HELD").SetHost("memory"));
  const int session = Call("Connect", json::array({"alias=HELD;client=odbc;ver=3"}))["SessionId"];
  const int job = Call("Execute", {session, "select N from HELD", 0})["JobId"];
  ASSERT_TRUE(WaitUntil([&] { return reading.load(); }));

  // As the driver cancels: the job, then its end.
  auto cancel = std::async(std::launch::async, [&] {
    Call("CancelJob", {session, job});
    Call("FinishJob", {session, job});
  });
  EXPECT_EQ(cancel.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(FComponents.JobList().GetJob(job)->GetStatus(), jsClosed);
  hostAnswers.release();
  cancel.get();
  FComponents.JobList().GetJob(job)->AwaitEnd();
}

}  // namespace
}  // namespace dravik::test
