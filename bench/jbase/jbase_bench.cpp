// What the server adds to the time that the component needs to deliver a table.
#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "bench/report.h"
#include "platform/process_use.h"
#include "server/host/wire/reply.h"
#include "tests/support/bank/bank_engine.h"
#include "tests/support/bank/running_bank.h"

namespace {

using namespace dravik;

constexpr int kRecords = 200'000;
constexpr int kConnections = 4;
constexpr int kRounds = 5;

void RequireAll(std::int64_t aCount) {
  if (aCount != kRecords) throw Exception("{} records instead of {}.", aCount, kRecords);
}

void RunJob(test::TBankEngine& aEngine) {
  const auto job =
      aEngine.CreateJob("select * from F_ACCOUNT", fmt::format("spu={};pc={}", kConnections, CoreCount()));
  job->Start().WaitFor();
  RequireAll(job->GetRecordCount());
  aEngine.Jobs().DeleteJob(job->GetId());
}

// Selects, receives and decompresses the same batches, and only counts their lines.
void Drain(const test::TComponent& aComponent) {
  const std::string selection =
      aComponent.Ask(TRequest("PREPARE").Add("Table", "FBNK.ACCOUNT").Add("Compress", 1));
  const std::vector<std::string_view> batches = SplitLines(selection, "\n");
  std::atomic<std::size_t> next = 0;
  std::atomic<std::int64_t> lines = 0;
  const auto drain = [&] {
    for (std::size_t batch = next++; batch < batches.size(); batch = next++) {
      const std::string reply =
          aComponent.Ask(TRequest("READ.BATCH").Add("Id", batches[batch]).Add("Compress", 1));
      lines += std::ssize(SplitLines(reply, "\n"));
    }
  };
  std::vector<std::jthread> connections;
  for (int count = 0; count < kConnections; ++count) connections.emplace_back(drain);
  connections.clear();
  aComponent.Ask(TRequest("finish"));
  RequireAll(lines);
}

}  // namespace

int main() {
  test::TRunningBank bank({.FCustomers = 1000, .FAccounts = kRecords}, {.FJavaOptions = {}});
  test::TBankEngine engine(bank.Host());
  const auto times = bench::Compare(
      kRounds, [&] { RunJob(engine); }, [&] { Drain(bank.Component()); });
  fmt::print(stderr, "jBASE: job {:.2f} s, draining {:.2f} s\n", times.FOurs, times.FYardstick);

  bench::TReport report;
  report.AtMost("Time of a jBASE job over 200,000 records, against only draining its batches",
                times.FOurs / times.FYardstick, 1.5);
  return report.ExitCode();
}
