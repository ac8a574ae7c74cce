// What a job holds is bounded by the server's settings, not by what a client asks for. The figures count
// records and memory, not time, so a busy machine does not move them; CI runs this program.
#include <fmt/core.h>

#include <algorithm>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/report.h"
#include "platform/process_use.h"
#include "server/engine/consumers/memds_consumer.h"
#include "server/engine/jobs/job.h"
#include "server/engine/processors/processor.h"
#include "tests/server/engine/tables.h"
#include "tests/support/bank/bank_engine.h"
#include "tests/support/bank/running_bank.h"

namespace dravik::bench {
namespace {

constexpr int kCustomers = 30'000;

struct TMeasured {
  double FPeakHeld = 0;  // records
  double FPeakMB = 0;
};

// Rows are built slowly, as for records that take long to process, so that reading outruns them and the job
// holds all that it may. Measured once it does.
TMeasured FillJob(test::TTestEngine& aEngine, int aSpuCount) {
  ResetPeakMemory();
  const auto job = aEngine.CreateJob("select * from F_CUSTOMER",
                                     fmt::format("spu={};pc=1;processor=dummyflat100", aSpuCount));
  job->Start();
  const TRecordBudget& held = *job->HeldRecords();
  while (held.Held() + 1'000 < held.Limit() && job->GetStatus() == jsRunning) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const TMeasured measured{static_cast<double>(held.PeakHeld()), PeakMemorySinceResetMB()};
  job->Cancel("Measured.").AwaitEnd();
  aEngine.Jobs().DeleteJob(job->GetId());
  fmt::print(stderr, "spu={}: {} records held, {:.1f} MB\n", aSpuCount, measured.FPeakHeld, measured.FPeakMB);
  return measured;
}

void MeasureSpuCounts(TReport& aReport) {
  test::TRunningBank bank({.FCustomers = kCustomers, .FAccounts = 150}, {.FJavaOptions = {}});
  test::TBankEngine engine(bank.Host());
  FillJob(engine, 4);  // so that the caches exist before anything is measured
  const TMeasured few = FillJob(engine, 4);
  const TMeasured many = FillJob(engine, 64);
  const auto limit = static_cast<double>(TAbstractProcessor::kHeldRecords);
  aReport.AtMost("jBASE, wide records: most records held with spu=64, against the limit",
                 many.FPeakHeld / limit, 1.0);
  // A job's reads stay within its own SPU count, so with spu=4 a read may end a few records short of the
  // limit where more reads in flight would have filled it.
  aReport.AtMost("jBASE, wide records: most records held with spu=64, against spu=4",
                 many.FPeakHeld / std::max(few.FPeakHeld, 1.0), 1.01);
  aReport.AtMost("jBASE, wide records: peak memory with spu=64, against spu=4", many.FPeakMB / few.FPeakMB,
                 1.1);
}

// Records of twenty fields of forty characters, read as fast as memory gives them: the rows are built on
// every core, and writing them to the file is what holds the job back.
test::TMemoryTable WideTable(int aCount, const std::string& aName = "WIDE", int aFields = 20) {
  test::TMemoryTable table = test::Table(aName, {}, {});
  for (int field = 1; field <= aFields; ++field)
    table.FApplication.FColumns.push_back({fmt::format("F{}", field), field, "", "40L"});
  table.FCount = aCount;
  table.FRecordAt = [aFields](int index) {
    std::string content;
    for (int field = 1; field <= aFields; ++field)
      content += fmt::format("{}{:0>40}", field > 1 ? "\xFE" : "", index);
    return samples::TRecord{fmt::format("K{}", index), content};
  };
  return table;
}

double WriteAll(test::TTestEngine& aEngine, int aMaxRows) {
  ResetPeakMemory();
  const auto job =
      aEngine.CreateJob("select * from WIDE", fmt::format("spu={0};pc={0}", CoreCount()), aMaxRows);
  job->Start().WaitFor();
  if (job->GetRecordCount() != aMaxRows)
    throw Exception("{} rows instead of {}.", job->GetRecordCount(), aMaxRows);
  TOwnedFile file(job->GetNextDataFile().value());
  aEngine.Jobs().DeleteJob(job->GetId());
  const double peak = PeakMemorySinceResetMB();
  fmt::print(stderr, "{} wide rows: {:.1f} MB\n", aMaxRows, peak);
  return peak;
}

// Were the batches that wait for the writer not bounded, the memory would grow with the result.
void MeasureResultSizes(TReport& aReport) {
  constexpr int kRows = 400'000;
  test::TTestEngine engine;
  engine.AddMemorySource("MEM", {WideTable(4 * kRows)});
  WriteAll(engine, kRows / 10);
  // Large enough that the batches reach their bound: fewer rows may be done before the writer ever falls
  // behind, and then the figure would say how soon that happens.
  const double small = WriteAll(engine, 2 * kRows);
  const double large = WriteAll(engine, 4 * kRows);
  aReport.AtMost("engine, wide records: peak memory for 1,600,000 rows, against 800,000", large / small, 1.3);
}

double ResidentMB() {
  return static_cast<double>(CurrentProcessUse().FResidentKB) / 1024;
}

// Rows that a client can have kept in the server's memory, though it never gets them: they are bounded while
// the job runs, and freed once it is closed, as Disconnect closes it.
void MeasureMemDS(TReport& aReport) {
  constexpr int kRows = 400'000;
  test::TTestEngine engine;
  engine.AddMemorySource("MEM", {WideTable(kRows)});
  const auto keep = [&engine] {
    const auto job = engine.CreateJob("select * from WIDE", "client=MemDS");
    job->Start().AwaitEnd();
    return job;
  };
  const auto three = [&] {
    std::vector<std::shared_ptr<TJob>> jobs;
    for (int round = 0; round < 3; ++round) jobs.push_back(keep());
    const double held = ResidentMB();
    for (const auto& job : jobs) engine.Jobs().DeleteJob(job->GetId());
    return std::pair(held, jobs.front()->GetReason());
  };
  three();  // so that the caches and the history exist before anything is measured
  ReleaseFreeMemory();
  const double before = ResidentMB();
  const auto [held, reason] = three();
  const double after = ResidentMB();
  fmt::print(stderr,
             "MemDS: {:.1f} MB before, {:.1f} MB with three jobs, {:.1f} MB once they are closed ({})\n",
             before, held, after, reason);
  const double limitMB = static_cast<double>(TMemDSConsumer::kMostBytes) / (1 << 20);
  aReport.AtMost("MemDS: memory taken by three jobs of 400,000 rows, against three times its limit",
                 (held - before) / (3 * limitMB), 1.25);
  aReport.AtMost("MemDS: resident memory once the three are closed, against before", after / before, 1.1);
}

double ManyJobs(test::TTestEngine& aEngine, int aProcessorCount) {
  constexpr int kJobs = 20;
  ResetPeakMemory();
  std::vector<std::shared_ptr<TJob>> jobs;
  for (int number = 0; number < kJobs; ++number) {
    jobs.push_back(aEngine.CreateJob("select * from MEDIUM", fmt::format("spu=4;pc={}", aProcessorCount)));
    jobs.back()->Start();
  }
  for (const auto& job : jobs) {
    const test::TQueryResult result = aEngine.Finish(*job);
    if (result.FStatus != jsFinished) throw Exception("A job failed: {}", result.FReason);
  }
  const double peak = PeakMemorySinceResetMB();
  fmt::print(stderr, "{} jobs at pc={}: {:.1f} MB\n", kJobs, aProcessorCount, peak);
  return peak;
}

// The "Processor" pool is every job's, and a client names its size.
void MeasureProcessorCounts(TReport& aReport) {
  test::TTestEngine engine;
  engine.AddMemorySource("MEM", {WideTable(200'000, "MEDIUM", 10)});
  ManyJobs(engine, 4);
  const double few = ManyJobs(engine, 4);
  const double many = ManyJobs(engine, 1024);
  aReport.AtMost("engine, 20 jobs of 200,000 rows: peak memory with pc=1024, against pc=4", many / few, 1.2);
}

}  // namespace
}  // namespace dravik::bench

// With names, only those of "spu", "results", "memds" and "pc".
int main(int argc, char** argv) {
  using namespace dravik;
  BoundAllocatorPools();  // as the server does
  try {
    bench::TReport report;
    const std::vector<std::string_view> names(argv + 1, argv + argc);
    const auto measure = [&](std::string_view aName, void (*aMeasure)(bench::TReport&)) {
      if (names.empty() || std::ranges::find(names, aName) != names.end()) aMeasure(report);
    };
    measure("spu", bench::MeasureSpuCounts);
    measure("results", bench::MeasureResultSizes);
    measure("memds", bench::MeasureMemDS);
    measure("pc", bench::MeasureProcessorCounts);
    return report.ExitCode();
  } catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
  }
}
