#pragma once

#include <atomic>
#include <cstddef>
#include <limits>

namespace dravik {

class TWorkerPool;

// Whether the stage after a queue can take more now. A pool thread passes over a queue whose gate is shut and
// serves the other queues meanwhile, so that one slow job never parks a thread that every job shares; whoever
// makes room again calls Opened, which wakes the pool. Safe to call from any thread.
class TWorkerGate {
 public:
  TWorkerGate() = default;
  TWorkerGate(const TWorkerGate&) = delete;
  TWorkerGate& operator=(const TWorkerGate&) = delete;
  virtual ~TWorkerGate() = default;

  // Called with the pool's lock held, so it must be quick and must not take a lock that is held while Opened
  // is called. True lets one visit in, which Leave ends.
  virtual bool TryEnter() = 0;
  virtual void Leave() {}

 protected:
  // Wakes as many threads of the pool whose queue waits here as there are visits that may go in now; the
  // others sleep on. Not while holding a lock that TryEnter takes.
  void Opened(std::size_t aVisits = std::numeric_limits<std::size_t>::max());

 private:
  friend class TAbstractWorkerQueue;

  // Set when the queue behind the gate joins its pool; pools outlive every queue and gate of a job.
  std::atomic<TWorkerPool*> FPool = nullptr;
};

}  // namespace dravik
