#include "server/pipeline/worker_queue.h"

#include "platform/error.h"
#include "server/foundation/logger.h"
#include "server/pipeline/worker_pool.h"

namespace dravik {

TAbstractWorkerQueue::TAbstractWorkerQueue(TWorkerPool& aPool, TWorkerQueueOptions aOptions)
    : FPool(aPool), FOptions(std::move(aOptions)) {}

void TWorkerGate::Opened(std::size_t aVisits) {
  if (TWorkerPool* const pool = FPool) pool->Wake(aVisits);
}

void TAbstractWorkerQueue::Open() {
  if (FOptions.FGate != nullptr) FOptions.FGate->FPool = &FPool;
  {
    const TLock lock(FPool.FLock);
    FPool.FQueues.push_back(this);
  }
  FOnStop.emplace(FOptions.FStop, [this] { Cancel(); });
}

void TAbstractWorkerQueue::Close() {
  FOnStop.reset();
  Cancel();
  WaitFor();
}

void TAbstractWorkerQueue::Finish() {
  const TLock lock(FPool.FLock);
  if (FState >= qsDraining) return;
  FState = qsDraining;
  FPool.FWork.notify_all();
  FFinished.notify_all();
}

void TAbstractWorkerQueue::Cancel() {
  std::size_t dropped = 0;
  {
    const TLock lock(FPool.FLock);
    FCanceled = true;
    if (FState >= qsFinishing) return;
    dropped = DropWaiting();
    // Nothing is handed on after a cancel, so the threads that took elements need not come back to say so.
    FActiveWorkers.clear();
    FState = qsDraining;
    FRoom.notify_all();
    FPool.FWork.notify_all();
    FFinished.notify_all();
  }
  Processed(dropped);
}

void TAbstractWorkerQueue::WaitFor() {
  TLock lock(FPool.FLock);
  // A queue that no thread has touched is finished here, so it need not wait for threads that other jobs
  // hold.
  while (FState != qsFinished) {
    if (!FinishIfDone(lock)) FFinished.wait(lock);
  }
}

bool TAbstractWorkerQueue::IsFinished() const {
  const TLock lock(FPool.FLock);
  return FState == qsFinished;
}

int TAbstractWorkerQueue::Count() const {
  const TLock lock(FPool.FLock);
  return static_cast<int>(Waiting());
}

void TAbstractWorkerQueue::Add(const std::function<void()>& aAdd, std::size_t aCount) {
  TLock lock(FPool.FLock);
  FRoom.wait(lock, [this] { return HasRoom(); });
  if (FCanceled) return;
  if (FState > qsOpen) throw Exception("Queue \"{}\" is already finished.", FOptions.FName);
  if (FState == qsUnused) {
    FState = qsOpen;
    FSW.Start();
  }

  const auto visitsNeeded = [this] { return (Waiting() + TakeSize() - 1) / TakeSize(); };
  const std::size_t visitsBefore = visitsNeeded();
  aAdd();
  if (FOptions.FHeldIn != nullptr) FOptions.FHeldIn->Hold(aCount);
  std::size_t wakeUps = std::min(visitsNeeded() - visitsBefore, FPool.FCount);
  std::condition_variable& work = FPool.FWork;
  lock.unlock();
  for (; wakeUps > 0; --wakeUps) work.notify_one();
}

bool TAbstractWorkerQueue::HasRoom() const {
  return FOptions.FLimit == 0 || Waiting() <= FOptions.FLimit;
}

void TAbstractWorkerQueue::WakeProducers() {
  if (HasRoom()) FRoom.notify_all();
}

void TAbstractWorkerQueue::LogWorkerError(const std::exception& aError) const {
  Logger().Log(llError, "The worker of queue \"{}\" failed. {}", FOptions.FName, DescribeError(aError));
}

bool TAbstractWorkerQueue::Serve(TLock& aLock) {
  const std::thread::id self = std::this_thread::get_id();
  bool entered = false;
  if (Waiting() > 0) {
    // Passed over, not waited for: the thread serves the other queues until a visitor leaves or the gate
    // wakes the pool.
    if (!MayVisit()) {
      FTurnedAway = true;
      return false;
    }
    if (!Enter(entered)) return false;
    // Registered before the elements leave the queue: otherwise another thread could see the queue empty and
    // finish it while this one still holds a record.
    if (!IsCanceled()) FActiveWorkers.insert(self);
    // Counted until the gate has been left, for the queue may not finish before.
    ++FBusy;
    FRecordCount += static_cast<std::int64_t>(ProcessSome(aLock));
    LeaveGate(entered);
    --FBusy;
    if (IsCanceled()) FActiveWorkers.erase(self);
    if (Waiting() > 0) {
      // A thread that was turned away while this one served may be asleep.
      if (std::exchange(FTurnedAway, false)) FPool.FWork.notify_one();
    } else if (FState == qsDraining && FActiveWorkers.size() > 1) {
      // The others that took elements were turned away while some waited, and must now come to say so.
      FPool.FWork.notify_all();
    }
    FinishIfDone(aLock);
    return true;
  }
  if (FState == qsDraining && FActiveWorkers.contains(self)) {
    // What a thread hands on at its end goes through the same gate as its elements did.
    if (!Enter(entered)) return false;
    ++FBusy;
    CallUnlocked(aLock, &TAbstractWorkerQueue::CallWorkerFinished);
    LeaveGate(entered);
    --FBusy;
    FActiveWorkers.erase(self);
    FinishIfDone(aLock);
    return true;
  }
  return FinishIfDone(aLock);
}

bool TAbstractWorkerQueue::Enter(bool& aEntered) {
  aEntered = FOptions.FGate != nullptr && !IsCanceled();
  return !aEntered || FOptions.FGate->TryEnter();
}

void TAbstractWorkerQueue::LeaveGate(bool aEntered) {
  if (!aEntered) return;
  // The gate may wake this very pool.
  FPool.FLock.unlock();
  FOptions.FGate->Leave();
  FPool.FLock.lock();
}

bool TAbstractWorkerQueue::MayVisit() const {
  const std::size_t most = FPool.Share();
  return FBusy < (FOptions.FMaxVisitors == 0 ? most : std::min(most, FOptions.FMaxVisitors));
}

bool TAbstractWorkerQueue::FinishIfDone(TLock& aLock) {
  if (FState != qsDraining || Waiting() > 0 || !FActiveWorkers.empty() || FBusy > 0) return false;
  FState = qsFinishing;
  FSW.Stop();
  CallUnlocked(aLock, &TAbstractWorkerQueue::CallQueueFinished);
  std::erase(FPool.FQueues, this);
  FState = qsFinished;
  FFinished.notify_all();
  return true;
}

void TAbstractWorkerQueue::CallUnlocked(TLock& aLock, void (TAbstractWorkerQueue::*aCall)()) {
  aLock.unlock();
  try {
    (this->*aCall)();
  } catch (const std::exception& error) {
    LogWorkerError(error);
  }
  aLock.lock();
}

}  // namespace dravik
