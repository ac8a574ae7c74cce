#include "server/pipeline/record_budget.h"

#include <algorithm>

namespace dravik {

bool TRecordBudget::TryEnter() {
  const std::lock_guard lock(FLock);
  if (!Fits()) {
    FShut = true;
    // A release between the look and the mark would otherwise wake nobody.
    if (!Fits()) return false;
  }
  ++FReading;
  return true;
}

bool TRecordBudget::Fits() const {
  const std::size_t held = FHeld;
  if (held == 0 && FReading == 0) return true;
  const std::size_t largest = FLargestRead;
  return largest > 0 && held + (FReading + 1) * largest <= FLimit;
}

void TRecordBudget::Leave() {
  {
    const std::lock_guard lock(FLock);
    --FReading;
  }
  OpenIfShut();
}

void TRecordBudget::Hold(std::size_t aCount) {
  const std::size_t held = FHeld += aCount;
  for (std::size_t peak = FPeakHeld; held > peak && !FPeakHeld.compare_exchange_weak(peak, held);) {
  }
  for (std::size_t largest = FLargestRead;
       aCount > largest && !FLargestRead.compare_exchange_weak(largest, aCount);) {
  }
}

void TRecordBudget::Release(std::size_t aCount) {
  FHeld -= aCount;
  OpenIfShut();
}

void TRecordBudget::OpenIfShut() {
  if (!FShut || !FShut.exchange(false)) return;
  // Only as many threads as there are reads that fit are woken; one more, if it finds no room, shuts the
  // gate again and so is woken by the next release.
  const std::size_t held = FHeld;
  const std::size_t largest = FLargestRead;
  std::size_t visits = 1;
  if (largest > 0 && held < FLimit) visits = std::max<std::size_t>((FLimit - held) / largest, 1);
  Opened(visits);
}

}  // namespace dravik
