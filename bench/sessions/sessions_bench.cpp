// A neighbour at the same address who tries session numbers as fast as the server answers: how many tries it
// gets a second, how long it would take to reach one of 1,000 open sessions at that rate, and how much the
// server's log grows meanwhile.
#include <fmt/core.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/report.h"
#include "platform/cipher.h"
#include "platform/files.h"
#include "protocol/services/odbc_api.h"
#include "tests/support/server/server_process.h"

namespace dravik::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kOpenSessions = 1'000;
constexpr int kTriers = 8;
constexpr auto kTrying = 60s;
constexpr double kSecondsPerYear = 365.25 * 24 * 3600;

template <typename TId>
TId RandomNumber() {
  std::uint64_t bits = 0;
  const std::string random = RandomBytes(sizeof(bits));
  std::memcpy(&bits, random.data(), sizeof(bits));
  return static_cast<TId>(bits & static_cast<std::uint64_t>(std::numeric_limits<TId>::max()));
}

struct TTries {
  long FFailed = 0;
  long FHits = 0;
  double FSeconds = 0;
};

// Each trier asks for the job list of a random session, as one that wants another's result would.
template <typename TApi, typename TId>
TTries Try(const test::TServerProcess& aServer, std::unique_ptr<TApi> (*aDefine)(TRestClient&)) {
  std::atomic<long> failed = 0;
  std::atomic<long> hits = 0;
  const auto end = std::chrono::steady_clock::now() + kTrying;
  const double seconds = Seconds([&] {
    std::vector<std::jthread> triers;
    for (int trier = 0; trier < kTriers; ++trier) {
      triers.emplace_back([&] {
        TRestClient client(aServer.ClientSettings(test::kRemoteAddress));
        const auto api = aDefine(client);
        while (std::chrono::steady_clock::now() < end) {
          try {
            api->GetAliasList(RandomNumber<TId>());
            ++hits;
          } catch (const ERestError&) {
            ++failed;
          }
        }
      });
    }
  });
  return {failed, hits, seconds};
}

}  // namespace
}  // namespace dravik::bench

int main() {
  using namespace dravik;
  try {
    test::TServerProcess server;
    server.Start();
    {
      TRestClient client(server.ClientSettings(test::kRemoteAddress));
      const auto api = DefineOdbcApi(client);
      for (int session = 0; session < bench::kOpenSessions; ++session) api->Connect("ver=3");
    }
    const std::filesystem::path log = server.LogDir() / "qxconsole.log";
    const auto before = std::filesystem::file_size(log);
    const bench::TTries wide = bench::Try<IOdbcApi, TSessionId>(server, &DefineOdbcApi);
    const auto grown = std::filesystem::file_size(log) - before;
    const bench::TTries narrow = bench::Try<INarrowOdbcApi, TNarrowSessionId>(server, &DefineNarrowOdbcApi);

    const double rate = static_cast<double>(wide.FFailed) / wide.FSeconds;
    const double narrowRate = static_cast<double>(narrow.FFailed) / narrow.FSeconds;
    // A try hits one of the open sessions with the chance open / possible numbers.
    const double wideYears =
        static_cast<double>(INT64_MAX - INT32_MAX) / bench::kOpenSessions / rate / bench::kSecondsPerYear;
    const double narrowMinutes = static_cast<double>(INT32_MAX) / bench::kOpenSessions / narrowRate / 60;
    fmt::print(
        stderr,
        "{} open sessions; {} triers at one address for {} s each form.\n"
        "Failed tries accepted from one address: {:.0f} a second ({} hits), and {:.0f} in the earlier "
        "form ({} hits).\nExpected time to a first hit: {:.3g} years; in the earlier form {:.1f} minutes.\n"
        "The log grew by {} bytes in a minute of trying.\n",
        bench::kOpenSessions, bench::kTriers, bench::kTrying.count(), rate, wide.FHits, narrowRate,
        narrow.FHits, wideYears, narrowMinutes, grown);
    bench::TReport report;
    report.AtLeast("years to reach one of 1,000 sessions by trying numbers from one address", wideYears, 1);
    report.AtMost("log growth in a minute of trying, in KB", static_cast<double>(grown) / 1024, 4);
    report.AtMost("tries that reached a session", static_cast<double>(wide.FHits), 0);
    server.Stop();
    return report.ExitCode();
  } catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", DescribeError(error));
    return 1;
  }
}
