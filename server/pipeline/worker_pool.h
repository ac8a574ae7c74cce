#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/event_bus.h"
#include "server/pipeline/worker_queue.h"

namespace dravik {

// Posted by a pool thread as the last thing it does, so that what was kept for that thread can be released.
struct TWorkerFinished {};

// Threads that serve all jobs at once: each job registers a queue, and every thread visits the queues in
// turn. The pool must outlive its queues. Safe to call from any thread but the pool's own.
class TWorkerPool {
 public:
  // Without threads at first. They are named "<aName> #1" and so on, and post TWorkerFinished on aBus.
  TWorkerPool(std::string aName, TEventBus& aBus);
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;
  ~TWorkerPool();

  // A new queue whose elements go to aWorker, which must stay whole until the queue has finished.
  template <typename T>
  std::unique_ptr<TWorkerQueue<T>> RegisterWorker(IWorker<T>& aWorker, TWorkerQueueOptions aOptions = {}) {
    return std::make_unique<TWorkerQueue<T>>(*this, aWorker, std::move(aOptions));
  }

  // Grows at any time, but shrinks only while no queue is registered.
  void SetCount(int aWorkerCount);
  int Count() const;
  // The queues that have not finished.
  int ActiveJobCount() const;
  // Lets that many sleeping threads look at every queue again, as when a gate has opened.
  void Wake(std::size_t aThreads);

 private:
  friend class TAbstractWorkerQueue;

  void Grow(std::size_t aCount);
  void Shrink(std::size_t aCount);
  void Run(std::size_t aNumber);
  bool ServeNextQueue(std::unique_lock<std::mutex>& aLock, std::size_t& aCursor);
  // How many threads may serve one queue at once, under FLock: an even part of the pool, with one thread
  // kept back for a queue that comes later. So jobs whose back end or rows are slow cannot hold every
  // thread, and a small query beside them starts at once.
  std::size_t Share() const;

  const std::string FName;
  TEventBus& FBus;

  // One lock for the pool and all its queues: a thread can then look at every queue and go to sleep without
  // missing anything. It is held only to move elements, never while a worker runs.
  mutable std::mutex FLock;
  std::condition_variable FWork;
  std::vector<TAbstractWorkerQueue*> FQueues;
  std::size_t FCount = 0;  // threads with a higher number end

  std::mutex FResizeLock;  // guards FThreads; taken before FLock
  std::vector<std::jthread> FThreads;
};

}  // namespace dravik
