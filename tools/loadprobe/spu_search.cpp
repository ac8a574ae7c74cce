#include "tools/loadprobe/spu_search.h"

#include <fmt/core.h>

#include <cmath>
#include <cstdint>

#include "server/foundation/ini_config.h"

namespace dravik {
namespace {

constexpr int kRuns = 3;
constexpr int kWorthwhilePercent = 10;
// A run shorter than this says too little, so the next one reads more rows.
constexpr int kShortRunSeconds = 30;

TMeasurement RunTest(int aSpuCount, int aRowLimit, const TMeasure& aMeasure, const TReport& aReport) {
  std::int64_t rps = 0;
  std::int64_t seconds = 0;
  for (int run = 1; run <= kRuns; ++run) {
    aReport("");
    aReport(fmt::format("{} SPU, {} records, step {} from {}...", aSpuCount, aRowLimit, run, kRuns));
    const TMeasurement measurement = aMeasure(aSpuCount, aRowLimit);
    rps += measurement.FRPS;
    seconds += measurement.FSeconds;
  }
  const TMeasurement average{static_cast<int>(rps / kRuns), static_cast<int>(seconds / kRuns)};
  aReport("");
  aReport(fmt::format("SPU = {}, RPS = {}, time = {} secs", aSpuCount, average.FRPS, average.FSeconds));
  aReport("=========================================");
  return average;
}

}  // namespace

TProbeSettings TProbeSettings::Load(const std::filesystem::path& aFile) {
  TEventBus bus;
  const TIniConfig file(aFile, bus);
  const TProbeSettings defaults;
  return {file.GetString("TestTable"), file.GetInteger("TestMinSPU", defaults.FTestMinSPU),
          file.GetInteger("TestRecordCount", defaults.FTestRecordCount),
          file.GetInteger("SPUStep", defaults.FSPUStep),
          file.GetInteger("RecordCountStep", defaults.FRecordCountStep)};
}

TOptimum FindOptimalSpuCount(const TProbeSettings& aSettings, const TMeasure& aMeasure,
                             const TReport& aReport) {
  TOptimum best{aSettings.FTestMinSPU, 1};
  int rowLimit = aSettings.FTestRecordCount;
  for (int spuCount = aSettings.FTestMinSPU;; spuCount += aSettings.FSPUStep) {
    const TMeasurement average = RunTest(spuCount, rowLimit, aMeasure, aReport);
    const long long increase = std::llrint((average.FRPS - best.FRPS) * 100.0 / best.FRPS);
    if (best.FRPS > 1) aReport(fmt::format("Increase is {}%", increase));
    if (increase <= kWorthwhilePercent) return best;
    best = {spuCount, average.FRPS};
    if (average.FSeconds < kShortRunSeconds) rowLimit += aSettings.FRecordCountStep;
  }
}

}  // namespace dravik
