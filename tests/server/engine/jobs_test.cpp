#include <gmock/gmock.h>

#include <future>
#include <latch>
#include <random>

#include "platform/process_use.h"
#include "platform/thread.h"
#include "server/engine/processors/processor.h"
#include "tests/server/engine/tables.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

struct EBackEndGone : Exception {
  using Exception::Exception;
};

// T has ten records. The selection of HELD lasts until the job is stopped, and ENDLESS is never read to its
// end. Selecting UNREACHABLE fails, and so does reading TORN part of the way.
TMemoryTables Tables() {
  TMemoryTable held = NumbersTable("HELD", 10);
  held.FOnSelect = [](IJobInfo& job) { SleepUnlessStopped(job.StopToken(), std::chrono::minutes(10)); };
  TMemoryTable unreachable = NumbersTable("UNREACHABLE", 10);
  unreachable.FOnSelect = [](IJobInfo&) { throw EBackEndGone("No answer."); };
  TMemoryTable torn = NumbersTable("TORN", 30'000);
  torn.FRecordAt = [read = torn.FRecordAt](int index) {
    if (index == 25'000) throw EBackEndGone("Connection lost.");
    return read(index);
  };
  return {NumbersTable("T", 10), NumbersTable("ENDLESS", 2'000'000'000), held, unreachable, torn};
}

struct Jobs : testing::Test {
  explicit Jobs(std::string_view aSettings = "") : FEngine(aSettings) {
    FEngine.AddMemorySource("MEM", Tables());
  }

  void ExpectNothingLeft() {
    EXPECT_EQ(FEngine.Engine().SPUPool().ActiveJobCount(), 0);
    EXPECT_EQ(FEngine.Engine().ProcessorPool().ActiveJobCount(), 0);
    EXPECT_THAT(FEngine.TempFiles(), IsEmpty());
  }

  std::vector<int> ListedIds() {
    std::vector<int> ids;
    for (const TJobInfo& info : FEngine.Jobs().GetJobInfo()) ids.push_back(info.FId);
    return ids;
  }

  TTestEngine FEngine;
  TCapturedLog FLog;
};

TEST_F(Jobs, OneThatCannotBeMadeLeavesNoTrace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"alias=NOPE", "EInvalidAlias: Alias \"NOPE\" not found."},
      {"spu=0", "EInvalidSpuCount: Invalid SPU count (0)"},
      {"spu=1025", "EInvalidSpuCount: Invalid SPU count (1025)"},
      {"spu=4294967297", "EInvalidSpuCount: Invalid SPU count (4294967297)"},
      {"pc=0", "EInvalidProcessorCount: Invalid processor count (0)"},
      {"pc=1025", "EInvalidProcessorCount: Invalid processor count (1025)"},
      {"client=Cobol", "Exception: Invalid consumer name (Cobol)"},
      {"processor=Round", "Exception: Invalid processor name (Round)"},
  };
  for (const auto& [items, error] : cases) {
    EXPECT_EQ(ErrorOf([&] { FEngine.CreateJob("select N from T", items); }), error);
  }
  EXPECT_THAT(ErrorOf([&] { FEngine.CreateJob("select NOPE from T"); }), HasSubstr("\"NOPE\" not found"));
  EXPECT_THAT(ErrorOf([&] { FEngine.CreateJob("drop table T"); }), HasSubstr("Only SELECT"));
  EXPECT_EQ(FEngine.Jobs().GetCount(), 0);
  EXPECT_EQ(FEngine.CreateJob("select N from T")->GetId(), 11);
}

TEST(JobSettings, WorkerCountsComeFromTheConnectionThenTheConfigurationThenTheCores) {
  const auto counts = [](std::string_view settings, std::string_view items) {
    TTestEngine engine(settings);
    engine.AddMemorySource("MEM", {NumbersTable("T", 1)});
    const auto job = engine.CreateJob("select N from T", items);
    return std::pair(job->SpuCount(), engine.Engine().ProcessorPool().Count());
  };
  EXPECT_EQ(counts("SPU=11\nProcessorCount=13\n", "spu=5;pc=3"), std::pair(5, 3));
  EXPECT_EQ(counts("SPU=11\nProcessorCount=13\n", "spu=;pc="), std::pair(11, 13));
  EXPECT_EQ(counts("SPU=11\nProcessorCount=13\n", "spu=many;pc=few"),
            std::pair(CoreCount(), std::min(CoreCount(), 13)));
  EXPECT_EQ(counts("SPU=0\n", "spu=;pc="), std::pair(CoreCount(), CoreCount()));
  // The "Processor" pool is every job's: a client may ask for fewer threads than the server's setting, not
  // more.
  EXPECT_EQ(counts("ProcessorCount=2\n", "spu=3;pc=1024").second, 2);
}

TEST_F(Jobs, TheSmallerRowLimitHolds) {
  for (const auto& [top, maxRows, rows] : {std::tuple("top 4", 100, 4U),
                                           {"top 4", 2, 2},
                                           {"top 4", 0, 4},
                                           {"", 3, 3},
                                           {"", 0, 10},
                                           {"", -1, 10}}) {
    EXPECT_EQ(FEngine.Rows(fmt::format("select {} N from T", top), "", maxRows).size(), rows)
        << top << maxRows;
  }
}

struct TCountingConsumer final : TAbstractConsumer {
  using TAbstractConsumer::TAbstractConsumer;
  void ConsumeRecord(const TConsumerRecord& /*aRecord*/) override {}
};

TEST_F(Jobs, OnlyAPlainQueryAsksForTheRealtimeConsumer) {
  std::string chosen;
  for (const std::string name : {"own", "own_realtime", "dummy"}) {
    FEngine.Engine().ConsumerList().Register(name, [&chosen, name](IJobInfo& job) {
      chosen = name;
      return std::make_unique<TCountingConsumer>(job);
    });
  }
  FEngine.CreateJob("select N from T", "client=OWN");
  EXPECT_EQ(chosen, "own_realtime");
  FEngine.CreateJob("select N from T order by N", "client=own");
  EXPECT_EQ(chosen, "own");
  const auto job = FEngine.CreateJob("select N from T", "client=Dummy");
  EXPECT_EQ(chosen, "dummy");
  FEngine.CreateJob("select N from (select N from T) x where N > 1", "client=own");
  EXPECT_EQ(chosen, "own");

  job->Start().WaitFor();
  EXPECT_EQ(job->GetStatus(), jsFinished);
  EXPECT_EQ(job->GetRecordCount(), 10);
}

TEST_F(Jobs, AFinishedJobReportsItsFiguresOnce) {
  const auto job = FEngine.CreateJob("select N, M[ex] from T", "spu=3;pc=2;ipaddress=10.1.2.3");
  EXPECT_EQ(job->GetRPS(), 0);
  job->Start().WaitFor();
  EXPECT_THAT(ErrorOf([&] { job->Start(); }), HasSubstr("used already"));

  const TJobInfo info = FEngine.Jobs().GetJobInfo().at(0);
  EXPECT_EQ(std::tie(info.FId, info.FAliasName, info.FClientIp, info.FSQL, info.FStatus, info.FRecordCount),
            std::tuple(1, "MEM", "10.1.2.3", "select N, M[ex] from T", jsFinished, 16));
  EXPECT_GT(info.FRPS, 0);
  EXPECT_GT(info.FWPS, 0);

  FEngine.Jobs().DeleteJob(1);
  const std::string log = FLog.Text();
  EXPECT_THAT(log, HasSubstr("Job #1: 10 records pushed to queue. Queue size = "));
  EXPECT_THAT(log, ContainsRegex("Job #1: 00:0.:.., 16 recs, 3 SPU/2 PRC, [0-9]+/[0-9]+/[0-9]+, "
                                 "Avg/Tot: 0.01KB/0.00MB, CPU: [0-9]+%, RAM: [0-9]+ MB, MEM\r\n"));
  FEngine.Jobs().DeleteJob(1);
  EXPECT_EQ(FLog.Text(), log);
  EXPECT_EQ(job->GetStatus(), jsClosed);
}

struct JobHistory : Jobs {
  JobHistory() : Jobs("JobHistory=3\n") {}
};

TEST_F(JobHistory, KeepsTheNewestClosedJobsAndNeverDropsARunningOne) {
  const auto running = FEngine.CreateJob("select N from HELD");
  running->Start();
  for (int count = 0; count < 4; ++count) FEngine.Run("select N from T");
  FEngine.CreateJob("select N from T");
  EXPECT_THAT(ListedIds(), ElementsAre(6, 1, 5, 4));

  FEngine.Jobs().DeleteJob(6);
  EXPECT_EQ(ErrorOf([&] { FEngine.Jobs().DeleteJob(1); }), "Exception: Job 1 is still running.");
  EXPECT_EQ(ErrorOf([&] { FEngine.Jobs().DeleteJob(2); }), "Exception: Job 2 not found.");
  EXPECT_EQ(FEngine.Jobs().GetJob(6), nullptr);
  EXPECT_THAT(ListedIds(), ElementsAre(1, 5, 4));
}

TEST_F(Jobs, ACancelKeepsTheFirstReasonAndRaisesNothing) {
  const auto job = FEngine.CreateJob("select N from ENDLESS");
  job->Start();
  ASSERT_TRUE(WaitUntil([&] { return job->GetRecordCount() > 25'000; }));
  EXPECT_EQ(job->WaitWhileRunning(std::chrono::milliseconds(1)), jsRunning);
  auto waiter =
      std::async(std::launch::async, [&] { return job->WaitWhileRunning(std::chrono::minutes(10)); });
  job->Cancel("User cancel.").Cancel("Again.").WaitFor();
  EXPECT_EQ(waiter.get(), jsCanceled);
  EXPECT_EQ(job->GetReason(), "User cancel.");
  EXPECT_EQ(job->GetNextDataFile(), std::nullopt);
  ExpectNothingLeft();
}

TEST_F(Jobs, AProviderFailureIsTheReasonAndIsRaisedByEveryWait) {
  for (const auto& [table, reason] :
       {std::pair("UNREACHABLE", "EBackEndGone: No answer."), {"TORN", "EBackEndGone: Connection lost."}}) {
    const auto job = FEngine.CreateJob(fmt::format("select N from {}", table));
    EXPECT_THROW(job->Start().WaitFor(), EBackEndGone);
    EXPECT_THROW(job->WaitFor(), EBackEndGone);
    EXPECT_EQ(job->GetStatus(), 3);
    EXPECT_EQ(job->GetReason(), reason);
    ExpectNothingLeft();
  }
}

TEST_F(Jobs, AStopBeforeTheProviderHasItsQueueStillStopsIt) {
  const auto neverStarted = FEngine.CreateJob("select N from ENDLESS");
  neverStarted->WaitFor();
  neverStarted->Cancel("Early.").Start().WaitFor();
  EXPECT_EQ(neverStarted->GetStatus(), jsCanceled);

  const auto starting = FEngine.CreateJob("select N from ENDLESS");
  const TSubscription cancel = starting->Events().RegisterSubscriber<TStartJobEvent>(
      [&](auto&) { starting->Cancel("While starting."); });
  starting->Start().WaitFor();
  EXPECT_EQ(starting->GetStatus(), jsCanceled);
  EXPECT_THAT(FLog.Text(), Not(HasSubstr("Ids selected")));
  ExpectNothingLeft();
}

TEST_F(Jobs, ACancelDoesNotWaitForPoolThreadsThatAnotherJobHolds) {
  std::latch reading(1);
  std::latch answer(1);
  TMemoryTable slow = NumbersTable("SLOW", 1);
  slow.FRecordAt = [&](int) {
    reading.count_down();
    answer.wait();
    return Record("K", "1");
  };
  FEngine.AddMemorySource("SLOW", {slow});
  const auto holder = FEngine.CreateJob("select N from SLOW", "spu=1");
  holder->Start();
  reading.wait();

  const auto starved = FEngine.CreateJob("select N from ENDLESS", "alias=MEM;spu=1");
  starved->Start();
  EXPECT_TRUE(WaitUntil([&] { return FEngine.Engine().SPUPool().ActiveJobCount() == 2; }));
  starved->Cancel("User cancel.").WaitFor();
  answer.count_down();
  EXPECT_EQ(FEngine.Finish(*holder).FRows, (TRows{{"1"}}));
}

// Beside a job whose rows are built slowly and one that could read far more than it processes, another
// client's query runs as on an idle server, and each cancel ends its job at once. Were a pool thread parked
// on one of them, the query would wait for the cancel.
TEST_F(Jobs, ASlowNeighbourHoldsNoSharedThreadAndNoMoreRecordsThanItsLimit) {
  TMemoryTable wide = NumbersTable("WIDE", 2'000'000'000);
  wide.FBatchSize = 3'000;
  FEngine.AddMemorySource("WIDE", {wide, NumbersTable("SMALL", 1'000)});
  const auto slow = FEngine.CreateJob("select N from ENDLESS", "alias=MEM;processor=dummyflat100;pc=1;spu=2");
  const auto greedy = FEngine.CreateJob("select N from WIDE", "processor=dummyflat100;spu=8");
  slow->Start();
  greedy->Start();
  const TRecordBudget& held = *greedy->HeldRecords();
  // Reads have brought most of what the job may hold.
  ASSERT_TRUE(WaitUntil([&] { return held.PeakHeld() >= 6'000; }));

  EXPECT_EQ(FEngine.Rows("select N from SMALL").size(), 1'000U);
  EXPECT_EQ(slow->GetStatus(), jsRunning);
  EXPECT_LE(held.PeakHeld(), TAbstractProcessor::kHeldRecords);
  for (const auto& job : {slow, greedy}) {
    job->Cancel("User cancel.").WaitFor();
    EXPECT_EQ(FEngine.Finish(*job).FStatus, jsCanceled);
  }
  ExpectNothingLeft();
}

// Ids wait for the readers in a queue of bounded length: a selection larger than that waits, and a cancel
// ends its wait.
TEST_F(Jobs, ASelectionWaitsWhileTooManyOfItsIdsAreNotRead) {
  std::latch reading(1);
  std::latch answer(1);
  TMemoryTable stuck = NumbersTable("STUCK", 2'000'000);  // 20,000 ids
  stuck.FRecordAt = [&](int) {
    reading.count_down();
    answer.wait();
    return Record("K", "1");
  };
  FEngine.AddMemorySource("STUCK", {stuck});
  const auto job = FEngine.CreateJob("select N from STUCK", "spu=1");
  std::atomic<bool> allSelected = false;
  const TSubscription selected =
      job->Events().RegisterSubscriber<TIdsSelectedEvent>([&](auto&) { allSelected = true; });
  job->Start();
  reading.wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(allSelected);

  job->Cancel("User cancel.");
  answer.count_down();
  EXPECT_EQ(FEngine.Finish(*job).FStatus, jsCanceled);
  ExpectNothingLeft();
}

TEST_F(Jobs, OneThatIsFreedWhileItRunsIsCancelledFirst) {
  FEngine.CreateJob("select N from ENDLESS")->Start();
  FEngine.CreateJob("select N from HELD")->Start();
  FEngine.Jobs().Clear();
  ExpectNothingLeft();
}

TEST_F(Jobs, CancelAllGoesOnAfterAJobThatHadFailed) {
  FEngine.CreateJob("select N from UNREACHABLE")->Start().AwaitEnd();
  FEngine.CreateJob("select N from T");
  FEngine.CreateJob("select N from ENDLESS")->Start();
  FEngine.CreateJob("select N from HELD")->Start();
  FEngine.Jobs().CancelAll("Service stopped.");
  ExpectNothingLeft();
  for (const int id : {2, 3, 4}) EXPECT_EQ(FEngine.Jobs().GetJob(id)->GetReason(), "Service stopped.");
}

TEST_F(Jobs, ManyAtOnceCancelledAtRandomMomentsEndCompleteOrWithoutAFile) {
  constexpr int kRecords = 2000;
  TMemoryTable table = NumbersTable("MANY", kRecords);
  table.FBatchSize = 37;
  FEngine.AddMemorySource("STRESS", {table});
  const std::vector<std::string> statements = {"select @ID, N from MANY", "select N, M[ex] from MANY",
                                               "select N from (select N from MANY) x order by N desc"};
  std::vector<TRows> expected;
  for (const std::string& sql : statements) expected.push_back(FEngine.Rows(sql));

  std::atomic<int> canceled = 0;
  const auto runJob = [&](std::mt19937& random) {
    const std::size_t which = random() % statements.size();
    const auto job =
        FEngine.CreateJob(statements[which], fmt::format("spu={};pc={}", 1 + random() % 5, 1 + random() % 5));
    // Tied to the job's progress rather than to the clock, so that every stage is hit on any machine.
    const int moment = static_cast<int>(random() % (2 * kRecords)) - kRecords / 4;
    const bool isCanceled = moment < kRecords * 5 / 4;
    std::jthread canceller([&] {
      if (!isCanceled) return;
      while (job->GetRecordCount() < std::min(moment, kRecords)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      job->Cancel("Random.");
    });
    job->Start();
    FEngine.Jobs().GetJobInfo();
    canceller.join();
    const TQueryResult result = FEngine.Finish(*job);
    canceled += isCanceled && !result.FHasFile;
    EXPECT_EQ(result.FStatus, isCanceled ? jsCanceled : jsFinished) << result.FReason;
    if (!isCanceled || result.FHasFile) {
      EXPECT_TRUE(result.FRows == expected[which]) << statements[which];
    }
  };
  {
    std::vector<std::jthread> clients;
    for (unsigned seed = 0; seed < 8; ++seed) {
      clients.emplace_back([&, seed] {
        std::mt19937 random(seed);
        for (int count = 0; count < 15; ++count) runJob(random);
      });
    }
  }
  EXPECT_GT(canceled, 0);
  ExpectNothingLeft();
}

}  // namespace
}  // namespace dravik::test
