#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/pipeline/record_budget.h"
#include "server/pipeline/stopwatch.h"
#include "server/pipeline/worker_gate.h"

namespace dravik {

class TWorkerPool;

// What a pool does with the elements of one queue. Whatever these calls raise is only logged, and the element
// is lost: a worker must catch its own errors and stop its job.
template <typename T>
class IWorker {
 public:
  virtual ~IWorker() = default;

  // On many pool threads at once. The worker may move from aElement.
  virtual void ProcessElement(T& aElement) = 0;
  // Once on each thread that has taken elements, when it will get no more. Not after a cancel: then nothing
  // is handed on, and a thread that serves other jobs meanwhile must not hold up the queue's end.
  virtual void OnWorkerFinished() = 0;
  // Around the elements of one visit, on the visiting thread: what a thread needs for them can be lent to it
  // for the visit, so that a job holds as many as serve it at once, not as many threads as ever served it.
  virtual void OnVisitStart() {}
  virtual void OnVisitEnd() {}
  // Once, after all the other calls, also after a cancel.
  virtual void OnQueueFinished() = 0;
};

struct TWorkerQueueOptions {
  std::string FName;          // for the log
  std::size_t FLimit = 0;     // Enqueue waits while more elements than this are waiting; 0 for no limit
  std::size_t FTakeSize = 1;  // how many a thread takes in one visit: raise it when elements are quickly done
  std::stop_token FStop;      // cancels the queue, also when the stop came first
  // The room of the next stage: while it is shut the pool's threads pass this queue over. Not for a
  // cancelled queue, which must drain at once. Must outlive the queue.
  TWorkerGate* FGate = nullptr;
  // Counts the elements as held from their Enqueue until they have been processed or dropped.
  TRecordBudget* FHeldIn = nullptr;
  // The most pool threads that serve the queue at once; 0 for no limit of its own. The pool's share holds
  // besides (TWorkerPool::Share).
  std::size_t FMaxVisitors = 0;
};

// The life of a queue, whatever its elements. Safe to call from any thread.
class TAbstractWorkerQueue {
 public:
  TAbstractWorkerQueue(const TAbstractWorkerQueue&) = delete;
  TAbstractWorkerQueue& operator=(const TAbstractWorkerQueue&) = delete;
  virtual ~TAbstractWorkerQueue() = default;

  // No more elements will come.
  void Finish();
  // As Finish, but waiting and later elements are dropped.
  void Cancel();
  // Returns when OnQueueFinished has run and the queue has left its pool. Not from the worker's own calls.
  void WaitFor();

  // The elements that wait.
  int Count() const;
  // Whether OnQueueFinished has run.
  bool IsFinished() const;
  // Elements processed per second, from the first Enqueue to the finish.
  int RPS() const { return FSW.Rate(FRecordCount); }

 protected:
  using TLock = std::unique_lock<std::mutex>;

  TAbstractWorkerQueue(TWorkerPool& aPool, TWorkerQueueOptions aOptions);

  // Pool threads make virtual calls, so the derived class joins the pool when whole and leaves it while
  // whole.
  void Open();
  void Close();

  // Waits for room, then lets aAdd append to the waiting elements, unless the queue is cancelled.
  void Add(const std::function<void()>& aAdd, std::size_t aCount);
  std::size_t TakeSize() const { return FOptions.FTakeSize; }
  bool IsCanceled() const { return FCanceled.load(std::memory_order_relaxed); }
  void WakeProducers();
  // For the elements that ProcessSome took, once they are done with.
  // Not under the pool's lock: a release may wake another pool.
  void Processed(std::size_t aCount) {
    if (FOptions.FHeldIn != nullptr) FOptions.FHeldIn->Release(aCount);
  }
  void LogWorkerError(const std::exception& aError) const;

 private:
  friend class TWorkerPool;

  // With the pool's lock held.
  bool WaitsForItsWorkers() const { return FState == qsDraining && !FActiveWorkers.empty(); }

  // These three are called with the pool's lock held.
  virtual std::size_t Waiting() const = 0;
  // Answers how many it dropped.
  virtual std::size_t DropWaiting() = 0;
  // Gives the lock up while the worker runs; answers how many elements it processed without an error.
  virtual std::size_t ProcessSome(TLock& aLock) = 0;
  virtual void CallWorkerFinished() = 0;
  virtual void CallQueueFinished() = 0;

  // One visit of a pool thread; false, with the lock held throughout, when there was nothing to do.
  bool Serve(TLock& aLock);
  bool FinishIfDone(TLock& aLock);
  // Whether this visit may go on; true also when it must now call Leave of the gate.
  bool Enter(bool& aEntered);
  void LeaveGate(bool aEntered);
  void CallUnlocked(TLock& aLock, void (TAbstractWorkerQueue::*aCall)());
  bool HasRoom() const;
  bool MayVisit() const;

  TWorkerPool& FPool;
  const TWorkerQueueOptions FOptions;
  TStopwatch FSW;
  std::atomic<std::int64_t> FRecordCount = 0;
  std::atomic<bool> FCanceled = false;

  // Guarded by the pool's lock.
  enum { qsUnused, qsOpen, qsDraining, qsFinishing, qsFinished } FState = qsUnused;
  std::set<std::thread::id> FActiveWorkers;  // have taken elements and not yet reported their end
  std::size_t FBusy = 0;                     // threads inside a call of the worker
  bool FTurnedAway = false;                  // a thread passed the queue over, for it had its share
  std::condition_variable FRoom;
  std::condition_variable FFinished;

  std::optional<std::stop_callback<std::function<void()>>> FOnStop;
};

// One job's queue in a pool, made by TWorkerPool::RegisterWorker. Destroying it cancels it and waits.
template <typename T>
class TWorkerQueue final : public TAbstractWorkerQueue {
 public:
  TWorkerQueue(TWorkerPool& aPool, IWorker<T>& aWorker, TWorkerQueueOptions aOptions)
      : TAbstractWorkerQueue(aPool, std::move(aOptions)), FWorker(aWorker) {
    Open();
  }
  ~TWorkerQueue() override { Close(); }

  // Waits at the limit. After Finish it raises, for the element would be lost; after Cancel it does nothing.
  void Enqueue(T aElement) { EnqueueAll({&aElement, 1}); }
  // Moves them all in at the price of one; the limit may be passed by as many.
  void EnqueueAll(std::span<T> aElements) {
    Add([this, &aElements] { std::ranges::move(aElements, std::back_inserter(FQueue)); }, aElements.size());
  }

 private:
  std::size_t Waiting() const override { return FQueue.size(); }
  std::size_t DropWaiting() override { return std::exchange(FQueue, {}).size(); }
  void CallWorkerFinished() override { FWorker.OnWorkerFinished(); }
  void CallQueueFinished() override { FWorker.OnQueueFinished(); }

  std::size_t ProcessSome(TLock& aLock) override {
    thread_local std::vector<T> taken;
    const auto end = FQueue.begin() + static_cast<std::ptrdiff_t>(std::min(TakeSize(), FQueue.size()));
    std::move(FQueue.begin(), end, std::back_inserter(taken));
    FQueue.erase(FQueue.begin(), end);
    WakeProducers();
    aLock.unlock();

    std::size_t processed = 0;
    try {
      FWorker.OnVisitStart();
      for (T& element : taken) {
        if (IsCanceled()) break;
        try {
          FWorker.ProcessElement(element);
          ++processed;
        } catch (const std::exception& error) {
          LogWorkerError(error);
        }
      }
      FWorker.OnVisitEnd();
    } catch (const std::exception& error) {
      LogWorkerError(error);
    }
    Processed(taken.size());
    taken.clear();
    aLock.lock();
    return processed;
  }

  IWorker<T>& FWorker;
  std::deque<T> FQueue;  // guarded by the pool's lock
};

}  // namespace dravik
