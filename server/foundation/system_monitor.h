#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/process_use.h"

namespace dravik {

// Samples the process's memory and processor use once a second, so that a job can report on its run time.
// When the process falls idle, it gives freed memory back to the system. Safe to call from any thread.
class TSystemMonitor {
 public:
  using TClock = std::chrono::steady_clock;

  struct TSample {
    double FCPUPercent = 0;  // kernel and user, of all cores together
    std::uint64_t FMemoryKB = 0;
  };

  explicit TSystemMonitor(std::size_t aHistoryDepth = 3600);
  // Takes its samples from aSampler, and only at Refresh.
  TSystemMonitor(std::size_t aHistoryDepth, std::function<TSample()> aSampler);

  void Refresh();
  std::size_t Count() const;
  std::uint32_t MBUsed() const;
  std::uint32_t MaxMBUsed(TClock::time_point aStartTime) const;
  std::uint32_t AvgCPUPercent(TClock::time_point aStartTime) const;

 private:
  // One sample for each whole second since aStartTime; the newest alone within the first second.
  std::vector<TSample> GetHistoryData(TClock::time_point aStartTime) const;

  const std::size_t FHistoryDepth;
  mutable std::mutex FLock;  // guards FSampler and FSamples
  std::function<TSample()> FSampler;
  std::deque<TSample> FSamples;
  std::jthread FTimer;
};

}  // namespace dravik
