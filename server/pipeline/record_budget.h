#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "server/pipeline/worker_gate.h"

namespace dravik {

// How many records one job may hold between reading them and turning them into rows, whatever the number of
// threads that read and however many records one read brings. As the gate of the reading queue it lets a read
// in only while what is held, together with what the reads under way may bring, stays within the limit; a
// read is judged by the largest one so far, and until one has brought records it goes alone. A read larger
// than the limit goes when nothing else is held, so that a job always moves. So a job holds at most
// max(limit, its largest read). Safe to call from any thread.
class TRecordBudget final : public TWorkerGate {
 public:
  explicit TRecordBudget(std::size_t aLimit) : FLimit(aLimit) {}

  bool TryEnter() override;
  void Leave() override;

  // Records that were read; they are held until Release.
  void Hold(std::size_t aCount);
  // Records that were turned into rows, or dropped.
  void Release(std::size_t aCount);

  std::size_t Limit() const { return FLimit; }
  std::size_t Held() const { return FHeld; }
  // The most that were held at one time.
  std::size_t PeakHeld() const { return FPeakHeld; }

 private:
  bool Fits() const;
  void OpenIfShut();

  const std::size_t FLimit;
  std::atomic<std::size_t> FHeld = 0;
  std::atomic<std::size_t> FPeakHeld = 0;
  std::atomic<std::size_t> FLargestRead = 0;
  // Set when a read was refused, so that only then does a release wake the readers. Written before the
  // counters are read again, and read after they change, so that no refusal misses its release.
  std::atomic<bool> FShut = false;

  std::mutex FLock;  // guards FReading, and makes each admission one step
  std::size_t FReading = 0;
};

}  // namespace dravik
