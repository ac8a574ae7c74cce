#include <gmock/gmock.h>

#include <atomic>
#include <future>
#include <latch>
#include <map>
#include <numeric>
#include <semaphore>
#include <set>

#include "platform/thread.h"
#include "server/pipeline/dravik_queue.h"
#include "server/pipeline/record_budget.h"
#include "server/pipeline/worker_pool.h"
#include "server/pipeline/worker_resource.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

// Collects elements as real workers do: each thread keeps its own until it is told that it is done.
struct TCollector final : IWorker<int> {
  void ProcessElement(int& aElement) override {
    if (FOnElement) FOnElement(aElement);
    FHeld.Value().push_back(aElement);
  }
  void OnWorkerFinished() override {
    const std::lock_guard lock(FLock);
    std::ranges::move(std::exchange(FHeld.Value(), {}), std::back_inserter(FFlushed));
    FFinishedThreads.push_back(CurrentThreadName());
  }
  void OnQueueFinished() override {
    const std::lock_guard lock(FLock);
    FFlushedAtFinish.push_back(FFlushed.size());
  }

  std::function<void(int)> FOnElement;
  TWorkerResource<std::vector<int>> FHeld;
  std::mutex FLock;
  std::vector<int> FFlushed;
  std::vector<std::string> FFinishedThreads;
  std::vector<std::size_t> FFlushedAtFinish;
};

bool IsStillWaiting(const std::future<void>& aCall) {
  return aCall.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
}

struct WorkerPool : testing::Test {
  TCapturedLog FLog;
  TEventBus FBus;
  TWorkerPool FPool{"SPU", FBus};
  TCollector FWorker;
};

TEST_F(WorkerPool, EveryThreadThatTookElementsReportsItsEndBeforeTheQueueFinishes) {
  // One of the four is kept back for a queue that may come.
  FPool.SetCount(4);
  std::latch allBusy(3);
  FWorker.FOnElement = [&](int) { allBusy.arrive_and_wait(); };
  const auto queue = FPool.RegisterWorker(FWorker);
  std::vector elements{1, 2, 3};
  queue->EnqueueAll(elements);
  queue->Finish();
  queue->WaitFor();

  std::set<std::string> threads(FWorker.FFinishedThreads.begin(), FWorker.FFinishedThreads.end());
  EXPECT_EQ(threads.size(), 3U);
  EXPECT_EQ(FWorker.FFinishedThreads.size(), 3U);
  EXPECT_THAT(FWorker.FFlushedAtFinish, ElementsAre(3));
  EXPECT_GT(queue->RPS(), 0);
  EXPECT_EQ(FPool.ActiveJobCount(), 0);
  EXPECT_THAT(ErrorOf([&] { queue->Enqueue(4); }), HasSubstr("already finished"));
}

TEST_F(WorkerPool, AnEmptyQueueIsFinishedByAPoolThread) {
  FPool.SetCount(2);
  const auto queue = FPool.RegisterWorker(FWorker);
  queue->Finish();
  ASSERT_TRUE(WaitUntil([&] { return FPool.ActiveJobCount() == 0; }));
  EXPECT_THAT(FWorker.FFinishedThreads, ElementsAre());
  EXPECT_THAT(FWorker.FFlushedAtFinish, ElementsAre(0));
}

TEST_F(WorkerPool, AQueueThatIsStoppedBeforeAnyThreadCameStillFinishesOnce) {
  std::stop_source stop;
  const auto early = FPool.RegisterWorker(FWorker, {.FStop = stop.get_token()});
  early->Enqueue(1);
  stop.request_stop();
  const auto late = FPool.RegisterWorker(FWorker, {.FStop = stop.get_token()});
  late->Enqueue(2);
  early->WaitFor();
  late->WaitFor();
  early->Cancel();
  early->WaitFor();
  EXPECT_THAT(FWorker.FFlushedAtFinish, ElementsAre(0, 0));
  EXPECT_EQ(FPool.ActiveJobCount(), 0);
}

TEST_F(WorkerPool, AProducerWaitsAtTheLimitUntilThereIsRoomOrACancel) {
  std::counting_semaphore<> permits(0);
  FWorker.FOnElement = [&](int) { permits.acquire(); };
  const auto queue = FPool.RegisterWorker(FWorker, {.FLimit = 2});
  for (const int element : {1, 2, 3}) queue->Enqueue(element);

  auto fourth = std::async(std::launch::async, [&] { queue->Enqueue(4); });
  EXPECT_TRUE(IsStillWaiting(fourth));
  FPool.SetCount(1);
  fourth.get();
  EXPECT_EQ(queue->Count(), 3);

  auto fifth = std::async(std::launch::async, [&] { queue->Enqueue(5); });
  EXPECT_TRUE(IsStillWaiting(fifth));
  queue->Cancel();
  fifth.get();
  permits.release();
  queue->WaitFor();
  EXPECT_THAT(FWorker.FFlushed, testing::IsEmpty()) << "nothing is handed on after a cancel";
  EXPECT_THAT(FWorker.FFlushedAtFinish, ElementsAre(0));
}

// A thread that took a job's elements and then serves a slow neighbour need not come back to end the job.
TEST_F(WorkerPool, ACancelledQueueEndsWithoutTheThreadsThatServeOthers) {
  FPool.SetCount(1);
  std::binary_semaphore neighbourGoesOn(0);
  TCollector slow;
  slow.FOnElement = [&](int) { neighbourGoesOn.acquire(); };
  const auto canceled = FPool.RegisterWorker(FWorker);
  canceled->Enqueue(1);
  ASSERT_TRUE(WaitUntil([&] { return canceled->RPS() > 0 || canceled->Count() == 0; }));
  const auto neighbour = FPool.RegisterWorker(slow);
  neighbour->Enqueue(2);
  ASSERT_TRUE(WaitUntil([&] { return neighbour->Count() == 0; }));  // the one thread is held there

  canceled->Cancel();
  auto end = std::async(std::launch::async, [&] { canceled->WaitFor(); });
  EXPECT_FALSE(IsStillWaiting(end));
  neighbourGoesOn.release();
  neighbour->Finish();
  neighbour->WaitFor();
}

// {pool threads, queues, the queue's own limit}: the most threads that serve the first queue at once.
TEST_F(WorkerPool, AQueueGetsNoMoreThreadsThanItsShareOrItsLimit) {
  struct TCase {
    int FThreads;
    int FQueues;
    std::size_t FLimit;
    int FMost;
  };
  for (const TCase& test : {TCase{5, 1, 0, 4}, {5, 2, 0, 2}, {5, 1, 3, 3}, {2, 1, 0, 1}, {1, 2, 0, 1}}) {
    TEventBus bus;
    TWorkerPool pool("Case", bus);
    pool.SetCount(test.FThreads);
    std::atomic<int> inside = 0;
    std::atomic<int> most = 0;
    TCollector worker;
    worker.FOnElement = [&](int) {
      const int now = ++inside;
      for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      --inside;
    };
    TCollector idle;
    std::vector<std::unique_ptr<TWorkerQueue<int>>> others;
    for (int other = 1; other < test.FQueues; ++other) others.push_back(pool.RegisterWorker(idle));
    const auto queue = pool.RegisterWorker(worker, {.FMaxVisitors = test.FLimit});
    std::vector<int> elements(40);
    queue->EnqueueAll(elements);
    queue->Finish();
    queue->WaitFor();
    EXPECT_EQ(most, test.FMost) << test.FThreads << " threads, " << test.FQueues << " queues";
    for (const auto& other : others) other->Finish();
  }
}

TEST_F(WorkerPool, QueuesTakeTurnsAndAFailingElementCostsOnlyItself) {
  std::vector<int> order;
  FWorker.FOnElement = [&](int element) {
    order.push_back(element);
    if (element == 11) throw Exception("bad element");
  };
  const auto first = FPool.RegisterWorker(FWorker, {.FName = "first"});
  const auto second = FPool.RegisterWorker(FWorker, {.FTakeSize = 2});
  for (const int element : {10, 11, 12}) first->Enqueue(element);
  for (const int element : {20, 21, 22}) second->Enqueue(element);
  FPool.SetCount(1);
  for (auto* queue : {first.get(), second.get()}) {
    queue->Finish();
    queue->WaitFor();
  }
  EXPECT_THAT(order, ElementsAre(10, 20, 21, 11, 22, 12));
  EXPECT_THAT(FLog.Text(), HasSubstr("queue \"first\" failed. Exception: bad element"));
}

TEST_F(WorkerPool, ShrinksOnlyWithoutJobsAndEndingThreadsSaySo) {
  std::mutex lock;
  std::vector<std::string> ended;
  const TSubscription subscription = FBus.Subscribe<TWorkerFinished>([&](auto&) {
    const std::lock_guard guard(lock);
    ended.push_back(CurrentThreadName());
  });
  FPool.SetCount(4);
  auto queue = FPool.RegisterWorker(FWorker);
  FPool.SetCount(2);
  EXPECT_EQ(FPool.Count(), 4);
  queue.reset();
  FPool.SetCount(2);
  EXPECT_EQ(FPool.Count(), 2);
  EXPECT_THAT(ended, UnorderedElementsAre("SPU #3", "SPU #4"));
  EXPECT_EQ(FLog.Text(),
            "Starting 4 'SPU' workers...\n4 'SPU' active workers.\n"
            "Cannot close workers while having 1 running jobs...\n"
            "Stopping 2 'SPU' workers...\n2 'SPU' active workers.\n");
}

TEST_F(WorkerPool, NoElementIsLostWhileThePoolIsResized) {
  FPool.SetCount(1);
  const std::jthread resizer([&](const std::stop_token& stop) {
    for (int step = 0; !stop.stop_requested(); ++step) {
      FPool.SetCount(1 + step * 3 % 5);
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 300; ++round) {
    TCollector worker;
    std::vector<int> elements(round % 40);
    std::iota(elements.begin(), elements.end(), 0);
    const auto queue = FPool.RegisterWorker(worker, {.FLimit = 5, .FTakeSize = 1U + round % 3U});
    for (const int element : elements) queue->Enqueue(element);
    queue->Finish();
    queue->WaitFor();
    std::ranges::sort(worker.FFlushed);
    ASSERT_EQ(worker.FFlushed, elements);
    ASSERT_THAT(worker.FFlushedAtFinish, ElementsAre(elements.size()));
  }
}

// A next stage that a test opens and shuts.
struct TDoor final : TWorkerGate {
  bool TryEnter() override { return FOpen; }
  void Open() {
    FOpen = true;
    Opened();
  }
  std::atomic<bool> FOpen = false;
};

TEST_F(WorkerPool, AQueueWhoseNextStageIsFullIsPassedOverAndWokenWhenItHasRoom) {
  FPool.SetCount(1);
  TDoor door;
  TCollector held;
  const auto gated = FPool.RegisterWorker(held, {.FGate = &door});
  gated->Enqueue(1);
  // The one thread must serve another job meanwhile, to its end.
  const auto other = FPool.RegisterWorker(FWorker);
  other->Enqueue(2);
  other->Finish();
  other->WaitFor();
  EXPECT_THAT(FWorker.FFlushed, ElementsAre(2));
  EXPECT_EQ(gated->Count(), 1);

  door.Open();
  gated->Finish();
  gated->WaitFor();
  EXPECT_THAT(held.FFlushed, ElementsAre(1));

  // A cancel does not wait for room: nothing is taken any more, and the queue finishes.
  TDoor shut;
  const auto canceled = FPool.RegisterWorker(held, {.FGate = &shut});
  canceled->Enqueue(3);
  canceled->Cancel();
  canceled->WaitFor();
  EXPECT_THAT(held.FFlushed, ElementsAre(1));
}

TEST_F(WorkerPool, ABudgetCountsWhatItsQueueHoldsUntilProcessedOrDropped) {
  TRecordBudget budget(100);
  std::counting_semaphore<> permits(0);
  FWorker.FOnElement = [&](int) { permits.acquire(); };
  const auto queue = FPool.RegisterWorker(FWorker, {.FTakeSize = 2, .FHeldIn = &budget});
  std::vector elements{1, 2, 3, 4, 5};
  queue->EnqueueAll(elements);
  EXPECT_EQ(budget.Held(), 5U);
  FPool.SetCount(1);
  permits.release(2);
  ASSERT_TRUE(WaitUntil([&] { return budget.Held() == 3; }));
  queue->Cancel();
  permits.release(10);
  queue->WaitFor();
  EXPECT_EQ(budget.Held(), 0U);
  EXPECT_EQ(budget.PeakHeld(), 5U);
}

// Reads as the limit of 10 lets them in: {records that each read brings}, and whether each may start.
TEST(RecordBudget, LetsReadsInOnlyWhileWhatTheyMayBringFits) {
  TRecordBudget budget(10);
  ASSERT_TRUE(budget.TryEnter());
  EXPECT_FALSE(budget.TryEnter()) << "the size of a read is unknown until one has brought records";
  budget.Hold(4);
  budget.Leave();
  ASSERT_TRUE(budget.TryEnter());  // 4 held and one read of 4 under way: 8
  EXPECT_FALSE(budget.TryEnter());
  budget.Hold(4);
  budget.Leave();
  EXPECT_FALSE(budget.TryEnter());  // 8 held, and 4 more would pass the limit
  budget.Release(8);
  ASSERT_TRUE(budget.TryEnter());
  ASSERT_TRUE(budget.TryEnter());
  EXPECT_FALSE(budget.TryEnter());
  budget.Hold(25);  // larger than the limit
  budget.Leave();
  budget.Leave();
  EXPECT_FALSE(budget.TryEnter());
  budget.Release(25);
  EXPECT_TRUE(budget.TryEnter()) << "a read larger than the limit still goes alone";
  EXPECT_FALSE(budget.TryEnter());
  EXPECT_EQ(budget.PeakHeld(), 25U);
}

TEST(WorkerResource, ANewResourceAtAnOldAddressStartsAfresh) {
  std::optional<TWorkerResource<int>> resource;
  resource.emplace([] { return 1; }).Value() = 5;
  EXPECT_EQ(resource->Value(), 5);
  EXPECT_EQ(resource.emplace([] { return 2; }).Value(), 2);
}

struct TRecorder final : IDravikQueueProcessor<int> {
  void ProcessQueueElement(int& aElement) override {
    if (aElement < 0) throw Exception("bad element");
    Note(std::to_string(aElement));
  }
  void OnWorkerFinish() noexcept override { Note(CurrentThreadName()); }
  void OnFinish() override { Note("finish"); }
  void Note(std::string aCall) {
    const std::lock_guard lock(FLock);
    FCalls.push_back(std::move(aCall));
  }

  std::mutex FLock;
  std::vector<std::string> FCalls;
};

TEST(DravikQueue, OneTaskWorksInOrderAndHoldsItsProducerBack) {
  TRecorder recorder;
  TDravikQueue<int> queue(recorder, {.FName = "N", .FSizeLimit = 2});
  TTaskGroup group;
  queue.Enqueue(1);
  queue.Enqueue(2);
  EXPECT_EQ(queue.Count(), 2);
  EXPECT_EQ(queue.RPS(), 0);
  auto third = std::async(std::launch::async, [&] { queue.Enqueue(3); });
  EXPECT_TRUE(IsStillWaiting(third));
  queue.Start(group);
  third.get();
  queue.Finish();
  group.WaitForAll();
  EXPECT_THAT(recorder.FCalls, ElementsAre("1", "2", "3", "N #1", "finish"));
}

TEST(DravikQueue, ACancelDropsWhatWaitsAndTheLastTaskFinishes) {
  TRecorder recorder;
  TDravikQueue<int> queue(recorder, {.FName = "N", .FWorkerCount = 2});
  TTaskGroup group;
  queue.Enqueue(1);
  queue.Cancel();
  queue.Start(group);
  group.WaitForAll();
  EXPECT_THAT(recorder.FCalls, UnorderedElementsAre("N #1", "N #2", "finish"));
  EXPECT_EQ(recorder.FCalls.back(), "finish");
}

TEST(DravikQueue, AFailedTaskFinishesAndLeavesNoProducerWaiting) {
  const TCapturedLog log;
  TRecorder recorder;
  TDravikQueue<int> queue(recorder, {.FName = "N", .FSizeLimit = 1});
  TTaskGroup group;
  queue.Start(group);
  for (const int element : {1, -1, 2, 3, 4}) queue.Enqueue(element);
  group.WaitForAll();
  EXPECT_THAT(recorder.FCalls, ElementsAre("1", "N #1", "finish"));
  EXPECT_THAT(log.Text(), HasSubstr("Task \"N #1\" failed. Exception: bad element"));
}

}  // namespace
}  // namespace dravik::test
