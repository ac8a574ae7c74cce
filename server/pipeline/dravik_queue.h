#pragma once

#include <fmt/core.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "server/pipeline/stopwatch.h"
#include "server/pipeline/task_group.h"

namespace dravik {

// What the tasks of a TDravikQueue do.
template <typename T>
class IDravikQueueProcessor {
 public:
  virtual ~IDravikQueueProcessor() = default;

  // An exception ends the calling task.
  virtual void ProcessQueueElement(T& aElement) = 0;
  // On each task, whatever ends it.
  virtual void OnWorkerFinish() noexcept {}
  // Once, on the task that ends last, also after a cancel or an exception.
  virtual void OnFinish() = 0;
};

struct TDravikQueueOptions {
  std::string FName;  // the tasks are "<name> #1" and so on
  int FWorkerCount = 1;
  std::size_t FSizeLimit = 0;  // Enqueue waits while this many elements are waiting; 0 for no limit
};

// A queue with tasks of its own, for work that must leave the shared pools. It must outlive those tasks.
// Safe to call from any thread.
template <typename T>
class TDravikQueue {
 public:
  TDravikQueue(IDravikQueueProcessor<T>& aProcessor, TDravikQueueOptions aOptions)
      : FProcessor(aProcessor), FOptions(std::move(aOptions)), FActiveWorkerCount(FOptions.FWorkerCount) {}

  // Once; elements may be waiting already.
  void Start(TTaskGroup& aTaskGroup) {
    for (int number = 1; number <= FOptions.FWorkerCount; ++number) {
      aTaskGroup.Run(fmt::format("{} #{}", FOptions.FName, number), [this] { RunTask(); });
    }
  }

  // Drops the element when the queue is cancelled or its tasks have ended.
  void Enqueue(T aElement) {
    std::unique_lock lock(FLock);
    FRoom.wait(lock, [this] { return FOptions.FSizeLimit == 0 || FQueue.size() < FOptions.FSizeLimit; });
    if (FCanceled) return;
    if (!std::exchange(FStopwatchStarted, true)) FSW.Start();
    FQueue.push_back(std::move(aElement));
    FWork.notify_one();
  }

  // The tasks end when nothing waits any more.
  void Finish() {
    const std::lock_guard lock(FLock);
    FFinished = true;
    FWork.notify_all();
  }

  // Drops what waits; the tasks end after the element in hand.
  void Cancel() {
    const std::lock_guard lock(FLock);
    FCanceled = true;
    FQueue.clear();
    FWork.notify_all();
    FRoom.notify_all();
  }

  int Count() const {
    const std::lock_guard lock(FLock);
    return static_cast<int>(FQueue.size());
  }
  int RPS() const { return FSW.Rate(FProcessedCount); }

 private:
  void RunTask() {
    try {
      while (std::optional<T> element = Take()) {
        FProcessor.ProcessQueueElement(*element);
        ++FProcessedCount;
      }
    } catch (...) {
      EndTask();
      throw;
    }
    EndTask();
  }

  std::optional<T> Take() {
    std::unique_lock lock(FLock);
    FWork.wait(lock, [this] { return !FQueue.empty() || FFinished || FCanceled; });
    if (FQueue.empty()) return std::nullopt;
    std::optional<T> element(std::move(FQueue.front()));
    FQueue.pop_front();
    FRoom.notify_one();
    return element;
  }

  void EndTask() {
    FProcessor.OnWorkerFinish();
    if (--FActiveWorkerCount > 0) return;
    Cancel();  // no producer may go on waiting for room that nobody will make
    FProcessor.OnFinish();
  }

  IDravikQueueProcessor<T>& FProcessor;
  const TDravikQueueOptions FOptions;
  TStopwatch FSW;
  std::atomic<int> FActiveWorkerCount;
  std::atomic<std::int64_t> FProcessedCount = 0;

  mutable std::mutex FLock;  // guards what follows
  std::condition_variable FWork;
  std::condition_variable FRoom;
  std::deque<T> FQueue;
  bool FStopwatchStarted = false;
  bool FFinished = false;
  bool FCanceled = false;
};

}  // namespace dravik
