// A small query beside jobs that hold their stages back: one whose rows are built slowly, one whose result
// file is written more slowly than its rows are built. Neither may hold up the query, nor its own cancel.
#include <fmt/core.h>

#include "bench/report.h"
#include "platform/process_use.h"
#include "tests/server/engine/tables.h"

namespace dravik::bench {
namespace {

using test::TTestEngine;

constexpr std::string_view kSmallQuery = "select N from SMALL";

double SmallQuery(TTestEngine& aEngine) {
  return Seconds([&] {
    if (aEngine.Rows(kSmallQuery).size() != 1'000) throw Exception("The small query lost rows.");
  });
}

// The best of a few, for the machine may be busy.
double BestSmallQuery(TTestEngine& aEngine) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) best = std::min(best, SmallQuery(aEngine));
  return best;
}

void Beside(TTestEngine& aEngine, TReport& aReport, std::string_view aName, std::string_view aSQL,
            const std::string& aItems, double aIdle) {
  const auto neighbour = aEngine.CreateJob(aSQL, aItems);
  neighbour->Start();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // so that it holds all that it may
  const double beside = BestSmallQuery(aEngine);
  const double cancel = Seconds([&] { neighbour->Cancel("User cancel.").AwaitEnd(); });
  aEngine.Finish(*neighbour);
  fmt::print(stderr, "1,000 rows beside a job {}: {:.3f} s, idle {:.3f} s; its cancel {:.3f} s\n", aName,
             beside, aIdle, cancel);
  aReport.AtMost(fmt::format("1,000 rows beside a job {} / twice idle and a second", aName),
                 beside / (2 * aIdle + 1), 1);
  aReport.AtMost(fmt::format("cancel of a job {}, in seconds", aName), cancel, 1);
}

}  // namespace
}  // namespace dravik::bench

int main() {
  using namespace dravik;
  BoundAllocatorPools();
  try {
    test::TMemoryTable wide = test::NumbersTable("WIDE", 2'000'000'000);
    wide.FBatchSize = 500;
    test::TTestEngine engine;
    engine.AddMemorySource("MEM", {test::NumbersTable("SMALL", 1'000), wide});
    const double idle = bench::BestSmallQuery(engine);
    bench::TReport report;
    bench::Beside(engine, report, "whose rows are built slowly", "select N from WIDE",
                  "processor=dummyflat100;pc=1;spu=2", idle);
    bench::Beside(engine, report, "whose writer is behind", "select N, M[ex] from WIDE",
                  fmt::format("spu={0};pc={0}", CoreCount()), idle);
    return report.ExitCode();
  } catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
  }
}
