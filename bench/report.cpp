#include "bench/report.h"

#include <fmt/core.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

namespace dravik::bench {

void TReport::AtMost(std::string_view aFigure, double aMeasured, double aGoal) {
  Row(aFigure, aMeasured, "<=", aGoal, aMeasured <= aGoal);
}

void TReport::AtLeast(std::string_view aFigure, double aMeasured, double aGoal) {
  Row(aFigure, aMeasured, ">=", aGoal, aMeasured >= aGoal);
}

void TReport::Row(std::string_view aFigure, double aMeasured, std::string_view aRelation, double aGoal,
                  bool aMet) {
  fmt::print("| {:<76} | {:9.2f} | {} {:<6} | {:<6} |\n", aFigure, aMeasured, aRelation, aGoal,
             aMet ? "met" : "MISSED");
  std::fflush(stdout);
  FMissed = FMissed || !aMet;
}

double Seconds(const std::function<void()>& aWork) {
  const auto start = std::chrono::steady_clock::now();
  aWork();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TTimes Compare(int aRounds, const std::function<void()>& aOurs, const std::function<void()>& aYardstick) {
  TTimes best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  for (int round = 0; round < aRounds; ++round) {
    best.FOurs = std::min(best.FOurs, Seconds(aOurs));
    best.FYardstick = std::min(best.FYardstick, Seconds(aYardstick));
  }
  return best;
}

std::size_t PeakMemoryMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

double PeakMemorySinceResetMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void ResetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace dravik::bench
