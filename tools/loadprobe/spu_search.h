#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace dravik {

struct TProbeSettings {
  // Raises when the file is missing. A number that is not there, or is none, keeps its default.
  static TProbeSettings Load(const std::filesystem::path& aFile);

  std::string FTestTable;
  int FTestMinSPU = 4;
  int FTestRecordCount = 100000;
  int FSPUStep = 4;
  int FRecordCountStep = 100000;
};

struct TMeasurement {
  int FRPS = 0;
  int FSeconds = 0;
};

struct TOptimum {
  int FSpuCount;
  int FRPS;
};

// Runs one test job. What it raises ends the search.
using TMeasure = std::function<TMeasurement(int aSpuCount, int aRowLimit)>;
// Takes one line for the operator.
using TReport = std::function<void(const std::string&)>;

// Raises the SPU count for as long as the average of three jobs improves by more than 10 %.
TOptimum FindOptimalSpuCount(const TProbeSettings& aSettings, const TMeasure& aMeasure,
                             const TReport& aReport);

}  // namespace dravik
