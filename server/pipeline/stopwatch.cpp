#include "server/pipeline/stopwatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dravik {

void TStopwatch::Start() {
  const std::lock_guard lock(FLock);
  FStarted = TClock::now();
  FStopped.reset();
}

void TStopwatch::Stop() {
  const std::lock_guard lock(FLock);
  if (FStarted && !FStopped) FStopped = TClock::now();
}

double TStopwatch::Seconds() const {
  const std::lock_guard lock(FLock);
  if (!FStarted) return 0;
  return std::chrono::duration<double>(FStopped.value_or(TClock::now()) - *FStarted).count();
}

int TStopwatch::Rate(std::int64_t aCount) const {
  const double seconds = Seconds();
  const double rate = static_cast<double>(aCount) / (seconds > 0 ? seconds : 1);
  return static_cast<int>(std::min<double>(std::round(rate), std::numeric_limits<int>::max()));
}

}  // namespace dravik
