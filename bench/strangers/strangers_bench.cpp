// A small query through the server while thousands of strangers from other addresses hold connections to
// the component, half of them idle and half sending a byte a second, and reconnect whenever it drops them.
#include <fmt/core.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "bench/report.h"
#include "platform/socket.h"
#include "platform/thread.h"
#include "tests/support/bank/bank_engine.h"
#include "tests/support/bank/running_bank.h"

namespace {

using namespace dravik;
using namespace std::chrono_literals;

constexpr int kGroups = 4;
constexpr int kQueries = 10;
constexpr int kMostStrangers = 20'000;
// Our own files, the server's connections and the component's own.
constexpr int kDescriptorsKept = 600;
constexpr auto kLoadedFor = 3s;

std::size_t EntriesOf(const std::filesystem::path& aFolder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(aFolder), std::filesystem::directory_iterator()));
}

struct TUse {
  std::size_t FThreads;
  std::size_t FDescriptors;
};

TUse UseOf(pid_t aProcess) {
  const std::filesystem::path folder = fmt::format("/proc/{}", aProcess);
  return {EntriesOf(folder / "task"), EntriesOf(folder / "fd")};
}

// One connection of a stranger that comes back a second after it was dropped. One that came back at once,
// as fast as the machine can connect, would be a flood of connections, which fills the system's queue of
// connections not yet taken and so holds up anyone's: a matter for a firewall, not for the component.
struct TStranger {
  std::optional<TSocket> FSocket;
  std::string FAddress;
  bool FTrickles;
  std::chrono::steady_clock::time_point FBack{};
};

bool IsDropped(TSocket& aSocket) try {
  std::array<char, 64> buffer;
  return aSocket.WaitForData(0ms) && aSocket.Read(buffer.data(), buffer.size()) == 0;
} catch (const ESocketError&) {
  return true;
}

void Crowd(int aPort, std::vector<TStranger>& aStrangers, const std::stop_token& aStop,
           std::atomic<long>& aConnects) {
  auto nextByte = std::chrono::steady_clock::now();
  while (!aStop.stop_requested()) {
    const auto now = std::chrono::steady_clock::now();
    const bool isByteDue = now >= nextByte;
    if (isByteDue) nextByte += 1s;
    for (TStranger& stranger : aStrangers) {
      try {
        if (stranger.FSocket && IsDropped(*stranger.FSocket)) {
          stranger.FSocket.reset();
          stranger.FBack = now + 1s;
        }
        if (!stranger.FSocket && now >= stranger.FBack) {
          stranger.FSocket = TSocket::Connect("127.0.0.1", aPort, 200ms, aStop, stranger.FAddress);
          ++aConnects;
        } else if (stranger.FTrickles && isByteDue) {
          stranger.FSocket->Write("{", 100ms);
        }
      } catch (const ESocketError&) {
        stranger.FSocket.reset();
        stranger.FBack = now + 1s;
      } catch (const EAbort&) {
        return;
      }
    }
    SleepUnlessStopped(aStop, 10ms);
  }
}

double SlowestQuery(test::TBankEngine& aEngine) {
  double slowest = 0;
  for (int query = 0; query < kQueries; ++query) {
    slowest = std::max(slowest, bench::Seconds([&] { aEngine.Rows("select _ID from F_SECTOR"); }));
  }
  return slowest;
}

}  // namespace

int main() {
  // The component serves only the server that holds its key; everyone else is a stranger.
  test::TRunningBank bank({}, {.FSettings = {"allow="}});
  test::TBankEngine engine(bank.Host());
  engine.Clients().Manage(bank.Component());

  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const int count = std::clamp(static_cast<int>(limit.rlim_cur) - kDescriptorsKept, 0, kMostStrangers);

  SlowestQuery(engine);  // warm
  const double idle = SlowestQuery(engine);
  const TUse before = UseOf(bank.Component().ProcessId());

  std::vector<std::vector<TStranger>> groups(kGroups);
  for (int each = 0; each < count; ++each) {
    groups[each % kGroups].push_back({std::nullopt, fmt::format("127.0.0.{}", 2 + each % 8), each % 2 == 1});
  }
  std::atomic<long> connects = 0;
  double loaded = 0;
  {
    std::vector<std::jthread> crowds;
    for (auto& group : groups) {
      crowds.emplace_back(
          [&](const std::stop_token& stop) { Crowd(bank.Component().Port(), group, stop, connects); });
    }
    std::this_thread::sleep_for(kLoadedFor);
    loaded = SlowestQuery(engine);
  }
  groups.clear();
  // The strangers that the component still held time out by then.
  std::this_thread::sleep_for(7s);
  const double after = SlowestQuery(engine);
  const TUse afterUse = UseOf(bank.Component().ProcessId());
  fmt::print(stderr,
             "Strangers: {} at once, {} connections; slowest query idle {:.3f} s, among them {:.3f} s, after "
             "{:.3f} s;"
             " component's threads {} -> {}, descriptors {} -> {}\n",
             count, connects.load(), idle, loaded, after, before.FThreads, afterUse.FThreads,
             before.FDescriptors, afterUse.FDescriptors);

  bench::TReport report;
  report.AtMost("Slowest small query among strangers on all free descriptors, against twice idle and 1 s",
                loaded / (2 * idle + 1), 1);
  report.AtMost("The same after the strangers, against twice idle and 1 s", after / (2 * idle + 1), 1);
  // A thread of the request pool may stay for a minute after the last request that it served; a thread for
  // each stranger would be thousands.
  report.AtMost("Component's threads after the strangers, against before",
                static_cast<double>(afterUse.FThreads) / static_cast<double>(before.FThreads), 1.25);
  report.AtMost("Component's descriptors after the strangers, against before",
                static_cast<double>(afterUse.FDescriptors) / static_cast<double>(before.FDescriptors), 1.05);
  return report.ExitCode();
}
