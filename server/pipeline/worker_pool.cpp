#include "server/pipeline/worker_pool.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/thread.h"
#include "server/foundation/logger.h"

namespace dravik {

TWorkerPool::TWorkerPool(std::string aName, TEventBus& aBus) : FName(std::move(aName)), FBus(aBus) {}

TWorkerPool::~TWorkerPool() {
  {
    const std::lock_guard lock(FLock);
    FCount = 0;
  }
  FWork.notify_all();
  FThreads.clear();
}

void TWorkerPool::SetCount(int aWorkerCount) {
  const std::lock_guard resizing(FResizeLock);
  const auto count = static_cast<std::size_t>(std::max(aWorkerCount, 0));
  if (count > FThreads.size()) Grow(count);
  if (count < FThreads.size()) Shrink(count);
}

int TWorkerPool::Count() const {
  const std::lock_guard lock(FLock);
  return static_cast<int>(FCount);
}

int TWorkerPool::ActiveJobCount() const {
  const std::lock_guard lock(FLock);
  return static_cast<int>(FQueues.size());
}

void TWorkerPool::Wake(std::size_t aThreads) {
  std::size_t count = 0;
  bool all = false;
  {
    // Taken first: a thread that found the gate shut is then either asleep or will look again.
    const std::lock_guard lock(FLock);
    count = std::min(aThreads, FCount);
    // A queue at its end waits for the very threads that served it, and any of them may be asleep.
    all = count == FCount || std::ranges::any_of(FQueues, [](const TAbstractWorkerQueue* queue) {
            return queue->WaitsForItsWorkers();
          });
  }
  if (all) {
    FWork.notify_all();
    return;
  }
  for (; count > 0; --count) FWork.notify_one();
}

std::size_t TWorkerPool::Share() const {
  if (FCount <= 1 || FQueues.empty()) return std::max<std::size_t>(FCount, 1);
  return std::max<std::size_t>((FCount - 1) / FQueues.size(), 1);
}

void TWorkerPool::Grow(std::size_t aCount) {
  Logger().Log(llInfo, "Starting {} '{}' workers...", aCount - FThreads.size(), FName);
  FThreads.reserve(aCount);
  for (std::size_t number = FThreads.size() + 1; number <= aCount; ++number) {
    // Counted only once it exists, for the system may refuse a thread; it waits for the lock meanwhile.
    const std::lock_guard lock(FLock);
    FThreads.push_back(StartThread(fmt::format("{} #{}", FName, number),
                                   [this, number](const std::stop_token&) { Run(number); }));
    FCount = number;
  }
  Logger().Log(llInfo, "{} '{}' active workers.", aCount, FName);
}

void TWorkerPool::Shrink(std::size_t aCount) {
  std::size_t jobs = 0;
  {
    // Decided in one step: a queue that is registered a moment later never meets a thread that will end.
    const std::lock_guard lock(FLock);
    jobs = FQueues.size();
    if (jobs == 0) FCount = aCount;
  }
  if (jobs > 0) {
    Logger().Log(llInfo, "Cannot close workers while having {} running jobs...", jobs);
    return;
  }
  Logger().Log(llInfo, "Stopping {} '{}' workers...", FThreads.size() - aCount, FName);
  FWork.notify_all();
  FThreads.resize(aCount);
  // A thread that was about to end may have used up the wake-up for a new queue.
  FWork.notify_all();
  Logger().Log(llInfo, "{} '{}' active workers.", aCount, FName);
}

void TWorkerPool::Run(std::size_t aNumber) {
  {
    std::unique_lock lock(FLock);
    std::size_t cursor = 0;
    while (aNumber <= FCount) {
      if (!ServeNextQueue(lock, cursor)) FWork.wait(lock);
    }
  }
  try {
    FBus.Post(TWorkerFinished{});
  } catch (const std::exception& error) {
    Logger().Log(llError, "Failed to end \"{}\". {}", CurrentThreadName(), DescribeError(error));
  }
}

bool TWorkerPool::ServeNextQueue(std::unique_lock<std::mutex>& aLock, std::size_t& aCursor) {
  for (std::size_t tried = 0; tried < FQueues.size(); ++tried) {
    if (FQueues[aCursor++ % FQueues.size()]->Serve(aLock)) return true;
  }
  return false;
}

}  // namespace dravik
