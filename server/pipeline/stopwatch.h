#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace dravik {

// Times one stage of a job. Safe to call from any thread.
class TStopwatch {
 public:
  // Starts from zero.
  void Start();
  // Does nothing unless it runs.
  void Stop();

  // 0 before the start.
  double Seconds() const;
  // aCount per second, rounded; aCount itself while no time has passed.
  int Rate(std::int64_t aCount) const;

 private:
  using TClock = std::chrono::steady_clock;

  mutable std::mutex FLock;  // guards both times
  std::optional<TClock::time_point> FStarted;
  std::optional<TClock::time_point> FStopped;
};

}  // namespace dravik
