// A small query beside jobs that hold their stages back: one whose rows are built slowly, one whose result
// file is written more slowly than its rows are built. Neither may hold up the query, nor its own cancel.
#include <fmt/core.h>

#include "bench/report.h"
#include "platform/process_use.h"
#include "server/engine/jobs/job.h"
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

// A cancel returns without waiting for the threads that serve other jobs, however many those are.
void CancelBesideMany(TTestEngine& aEngine, TReport& aReport) {
  constexpr int kNeighbours = 40;
  constexpr std::string_view kSlowRows = "processor=dummyflat100;pc=1;spu=2";
  std::vector<std::shared_ptr<TJob>> neighbours;
  for (int number = 0; number < kNeighbours; ++number) {
    neighbours.push_back(aEngine.CreateJob("select N from WIDE", kSlowRows));
    neighbours.back()->Start();
  }
  const auto job = aEngine.CreateJob("select N from WIDE", kSlowRows);
  job->Start();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double cancel = Seconds([&] { job->Cancel("User cancel.").AwaitEnd(); });
  double others = 0;
  for (const auto& neighbour : neighbours) {
    others = std::max(others, Seconds([&] { neighbour->Cancel("User cancel.").AwaitEnd(); }));
  }
  aEngine.Finish(*job);
  for (const auto& neighbour : neighbours) aEngine.Finish(*neighbour);
  fmt::print(stderr,
             "a cancel beside {} jobs whose rows are built slowly: {:.3f} s, theirs at most {:.3f} s\n",
             kNeighbours, cancel, others);
  aReport.AtMost(
      fmt::format("cancel of a job beside {} jobs whose rows are built slowly, in seconds", kNeighbours),
      std::max(cancel, others), 1);
}

// A host that takes 3 s for each batch of records.
test::TMemoryTable SlowHostTable() {
  test::TMemoryTable table = test::NumbersTable("SLOW", 2'000'000'000);
  const auto numbers = table.FRecordAt;
  table.FRecordAt = [numbers, batch = table.FBatchSize](int index) {
    if (index % batch == 0) std::this_thread::sleep_for(std::chrono::seconds(3));
    return numbers(index);
  };
  return table;
}

// Jobs on a slow host hold no more of the reading threads than their share.
void BesideASlowHost(TTestEngine& aEngine, TReport& aReport, double aIdle) {
  const std::string items = fmt::format("alias=SLOWHOST;spu={}", CoreCount());
  std::vector<std::shared_ptr<TJob>> slow;
  for (int number = 0; number < 2; ++number) {
    slow.push_back(aEngine.CreateJob("select N from SLOW", items));
    slow.back()->Start();
  }
  // Past the first batch, once the size of a read is known and each job may read as much as it may hold.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  const double beside = BestSmallQuery(aEngine);
  double cancel = 0;
  for (const auto& job : slow) cancel = std::max(cancel, Seconds([&] { job->Cancel("User cancel."); }));
  for (const auto& job : slow) aEngine.Finish(*job);
  fmt::print(stderr, "1,000 rows beside two jobs on a host that takes 3 s a batch: {:.3f} s, idle {:.3f} s\n",
             beside, aIdle);
  aReport.AtMost("1,000 rows beside two jobs on a host that takes 3 s a batch / twice idle and a second",
                 beside / (2 * aIdle + 1), 1);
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
    engine.AddMemorySource("SLOWHOST", {bench::SlowHostTable()});
    engine.AddMemorySource("MEM", {test::NumbersTable("SMALL", 1'000), wide});
    const double idle = bench::BestSmallQuery(engine);
    bench::TReport report;
    bench::Beside(engine, report, "whose rows are built slowly", "select N from WIDE",
                  "processor=dummyflat100;pc=1;spu=2", idle);
    bench::Beside(engine, report, "whose writer is behind", "select N, M[ex] from WIDE",
                  fmt::format("spu={0};pc={0}", CoreCount()), idle);
    bench::CancelBesideMany(engine, report);
    bench::BesideASlowHost(engine, report, idle);
    return report.ExitCode();
  } catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
  }
}
