// soak [QUERIES [SEED]]: many driver clients query the real server while things go wrong around them. A calm
// phase before warms the server up, and one after shows that it has recovered.
#include <array>
#include <cstdio>

#include "platform/ascii.h"
#include "platform/program.h"
#include "tests/soak/crowd.h"
#include "tests/soak/disturbances.h"

namespace dravik::soak {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;
using TComplaints = std::vector<std::string>;

constexpr int kDefaultQueries = 10'000;
constexpr int kWarmUpQueries = 1000;
constexpr int kRecoveryQueries = 300;
constexpr auto kTimePerQuery = 150ms;

struct TGauge {
  const char* FName;
  std::int64_t TLevel::*FValue;
  int FPercentOver = 0;  // how far above its level after warm-up it may end
};

constexpr std::array<TGauge, 6> kGauges{{
    {"memory, KB", &TLevel::FMemoryKB, 25},
    {"threads", &TLevel::FThreads},
    {"descriptors", &TLevel::FDescriptors},
    {"temporary files", &TLevel::FServerFiles},
    {"temporary files of the clients", &TLevel::FClientFiles},
    {"jobs listed", &TLevel::FJobs},
}};

TComplaints Excesses(const TLevel& aWarm, const TLevel& aLast) {
  TComplaints excesses;
  for (const TGauge& gauge : kGauges) {
    if (aLast.*gauge.FValue * 100 > aWarm.*gauge.FValue * (100 + gauge.FPercentOver)) {
      excesses.push_back(fmt::format("Not back at its level: {}", gauge.FName));
    }
  }
  return excesses;
}

void PrintLevels(const TLevel& aWarm, const TLevel& aLast) {
  fmt::print("\n{:<32}{:>10}{:>16}\n", "the server's", "warmed up", "at the end");
  for (const TGauge& gauge : kGauges) {
    fmt::print("{:<32}{:>10}{:>16}\n", gauge.FName, aWarm.*gauge.FValue, aLast.*gauge.FValue);
  }
}

// Threads end and connections close a moment after the last answer.
TLevel SettledLevel(TSite& aSite) {
  std::this_thread::sleep_for(3s);
  return aSite.Level();
}

int NumberAt(const TArguments& aArguments, std::size_t aPlace, int aDefault) {
  const int number = aPlace < aArguments.size() ? ParseInt(aArguments[aPlace]).value_or(0) : aDefault;
  if (number < 1) throw Exception("Usage: soak [QUERIES [SEED]]");
  return number;
}

int Main(const TArguments& aArguments) {
  const int queryCount = NumberAt(aArguments, 0, kDefaultQueries);
  const int seed = NumberAt(aArguments, 1, TDice(std::random_device()()).Between(1, 999'999));
  const auto start = TClock::now();
  const auto deadline = start + (kWarmUpQueries + queryCount + kRecoveryQueries) * kTimePerQuery;
  const auto say = [&](std::string_view text) {
    fmt::print("{:>5} s  {}\n", (TClock::now() - start) / 1s, text);
    std::fflush(stdout);
  };

  EnterSandbox();
  TDice dice(seed);
  TSite site(dice.Split());
  TCrowd crowd(MakeQueries(site.FBank.Bank(), dice.Split()), dice.Split());
  TTally warmUp(site.FBank.Host());
  TTally disturbed(site.FBank.Host());
  TTally recovery(site.FBank.Host());

  say(fmt::format("{} clients, seed {}: {} queries to warm up", TCrowd::kSize, seed, kWarmUpQueries));
  crowd.Run(kWarmUpQueries, /*aCancels=*/false, warmUp, deadline);
  const TLevel warm = SettledLevel(site);

  say(fmt::format("{} queries with disturbances", queryCount));
  TDisturbances disturbances(site, disturbed, dice.Split());
  crowd.Run(queryCount, /*aCancels=*/true, disturbed, deadline);
  disturbances.Stop();

  say(fmt::format("{} queries that must all succeed again", kRecoveryQueries));
  crowd.Run(kRecoveryQueries, /*aCancels=*/false, recovery, deadline);
  say("done\n");
  disturbed.Print();
  const TLevel last = SettledLevel(site);
  PrintLevels(warm, last);
  site.FServer.Stop();

  bool hasPassed = true;
  for (const auto& [phase, complaints] : {std::pair{"warm-up", warmUp.Complaints(false)},
                                          {"disturbed", disturbed.Complaints(true)},
                                          {"recovery", recovery.Complaints(false)},
                                          {"end", Excesses(warm, last)}}) {
    for (const std::string& complaint : complaints) fmt::print("{}: {}\n", phase, complaint);
    hasPassed = hasPassed && complaints.empty();
  }
  fmt::print("\n{}\n", hasPassed ? "PASSED" : "FAILED");
  std::fflush(stdout);
  return hasPassed ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace dravik::soak

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, dravik::soak::Main);
}
