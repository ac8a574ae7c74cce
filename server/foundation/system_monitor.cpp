#include "server/foundation/system_monitor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/error.h"
#include "platform/thread.h"

namespace dravik {
namespace {

// Each call gives the process's use since the call before.
class TProcessSampler {
 public:
  TSystemMonitor::TSample operator()() {
    const auto now = TSystemMonitor::TClock::now();
    try {
      const TProcessUse use = CurrentProcessUse();
      const std::chrono::duration<double> busy = use.FKernelTime + use.FUserTime;
      const std::chrono::duration<double> passed = now - FTime;
      if (FBusy.count() > 0 && passed.count() > 0) {
        const double coresUsed = (busy - FBusy) / passed;
        FSample.FCPUPercent = std::min(100 * coresUsed / CoreCount(), 100.0);
        ReleaseMemoryAfterWork(coresUsed);
      }
      FSample.FMemoryKB = use.FResidentKB + use.FSwappedKB;
      FBusy = busy;
      FTime = now;
    } catch (const EOSError&) {
      // Out of descriptors for the moment: the last sample stands for this second too.
    }
    return FSample;
  }

 private:
  // The allocator has a heap for nearly every thread and leaves each at its peak, so a server would only
  // grow. While there is work, the pages are better kept.
  void ReleaseMemoryAfterWork(double aCoresUsed) {
    constexpr double kIdleCores = 0.05;
    const bool wasIdle = std::exchange(FIsIdle, aCoresUsed < kIdleCores);
    if (FIsIdle && !wasIdle) ReleaseFreeMemory();
  }

  bool FIsIdle = false;
  TSystemMonitor::TSample FSample;
  std::chrono::duration<double> FBusy{};
  TSystemMonitor::TClock::time_point FTime;
};

}  // namespace

TSystemMonitor::TSystemMonitor(std::size_t aHistoryDepth) : TSystemMonitor(aHistoryDepth, TProcessSampler()) {
  Refresh();
  FTimer = StartThread("SystemMonitor", [this](const std::stop_token& stop) {
    while (SleepUnlessStopped(stop, std::chrono::seconds(1))) Refresh();
  });
}

TSystemMonitor::TSystemMonitor(std::size_t aHistoryDepth, std::function<TSample()> aSampler)
    : FHistoryDepth(aHistoryDepth), FSampler(std::move(aSampler)) {}

void TSystemMonitor::Refresh() {
  const std::lock_guard lock(FLock);
  FSamples.push_back(FSampler());
  if (FSamples.size() > FHistoryDepth) FSamples.pop_front();
}

std::size_t TSystemMonitor::Count() const {
  const std::lock_guard lock(FLock);
  return FSamples.size();
}

std::uint32_t TSystemMonitor::MBUsed() const {
  return MaxMBUsed(TClock::now());
}

std::uint32_t TSystemMonitor::MaxMBUsed(TClock::time_point aStartTime) const {
  std::uint64_t peak = 0;
  for (const TSample& sample : GetHistoryData(aStartTime)) peak = std::max(peak, sample.FMemoryKB);
  return static_cast<std::uint32_t>(peak / 1024);
}

std::uint32_t TSystemMonitor::AvgCPUPercent(TClock::time_point aStartTime) const {
  const std::vector<TSample> samples = GetHistoryData(aStartTime);
  double sum = 0;
  for (const TSample& sample : samples) sum += sample.FCPUPercent;
  return samples.empty() ? 0 : static_cast<std::uint32_t>(std::nearbyint(sum / samples.size()));
}

std::vector<TSystemMonitor::TSample> TSystemMonitor::GetHistoryData(TClock::time_point aStartTime) const {
  const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(TClock::now() - aStartTime).count();
  const std::int64_t wanted = seconds <= 0 ? 1 : std::min<std::int64_t>(seconds, FHistoryDepth - 1);
  const std::lock_guard lock(FLock);
  return {FSamples.end() - std::min<std::ptrdiff_t>(wanted, FSamples.size()), FSamples.end()};
}

}  // namespace dravik
