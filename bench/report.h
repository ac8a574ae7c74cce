#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace dravik::bench {

// Prints the rows of the table of "./dev bench". Details for the reader go to standard error.
class TReport {
 public:
  void AtMost(std::string_view aFigure, double aMeasured, double aGoal);
  void AtLeast(std::string_view aFigure, double aMeasured, double aGoal);

  // For main: non-zero when a figure missed its goal.
  int ExitCode() const { return FMissed ? 1 : 0; }

 private:
  void Row(std::string_view aFigure, double aMeasured, std::string_view aRelation, double aGoal, bool aMet);

  bool FMissed = false;
};

struct TTimes {
  double FOurs;
  double FYardstick;
};

double Seconds(const std::function<void()>& aWork);

// The best time of each side. They take turns, so that a busy machine slows both alike.
TTimes Compare(int aRounds, const std::function<void()>& aOurs, const std::function<void()>& aYardstick);

// The most memory that this process has held so far.
std::size_t PeakMemoryMB();
// The most that it has held since the last ResetPeakMemory, which first gives back what is free.
double PeakMemorySinceResetMB();
void ResetPeakMemory();

}  // namespace dravik::bench
