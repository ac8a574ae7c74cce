#include "tests/soak/crowd.h"

#include <cstdlib>
#include <thread>

#include "tests/soak/site.h"

namespace dravik::soak {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Less than any of the time-outs that would turn a hang into an error.
constexpr auto kLongestQuery = 120s;

[[noreturn]] void GiveUp(const TTally& aTally, const std::string& aReason) {
  aTally.Print();
  fmt::print("\n{}\nThe run's folders stay in the temporary folder, with the logs.\n\nFAILED\n", aReason);
  std::fflush(stdout);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

TCrowd::TMember::TMember(int aNumber, TDice aDice)
    : FIsRemote(aNumber % 2 == 1),
      FClient(fmt::format("DSN={};alias={}", FIsRemote ? "Remote" : "Local",
                          aNumber < kSize / 4 ? TSite::kSpareAlias : test::TRunningBank::kAlias)),
      FDice(aDice) {}

TCrowd::TCrowd(std::vector<TQuery> aQueries, TDice aDice) : FQueries(std::move(aQueries)) {
  for (int number = 0; number < kSize; ++number) FMembers.emplace_back(number, aDice.Split());
}

void TCrowd::Run(int aCount, bool aCancels, TTally& aTally, TClock::time_point aDeadline) {
  FQueriesLeft = aCount;
  std::vector<std::jthread> threads;
  for (TMember& member : FMembers) {
    member.FSince = TClock::now();
    member.FQuery = &FQueries.front();
    threads.emplace_back([&] { Work(member, aCancels, aTally); });
  }
  while (IsAtWork(aTally, aDeadline)) std::this_thread::sleep_for(100ms);
}

void TCrowd::Work(TMember& aMember, bool aCancels, TTally& aTally) {
  TDice& dice = aMember.FDice;
  while (FQueriesLeft-- > 0) {
    const TQuery& query = dice.Pick(FQueries);
    aMember.FSince = TClock::now();
    aMember.FQuery = &query;
    std::optional<std::chrono::milliseconds> cancelAfter;
    if (aCancels && dice.OneIn(15)) cancelAfter.emplace(dice.AnySize(11));
    const TOutcome outcome = aMember.FClient.Run(query, cancelAfter);
    aTally.Add(query, aMember.FIsRemote, outcome);

    if (dice.OneIn(2)) aMember.FClient.FreeStatement();
    if (dice.OneIn(50)) aMember.FClient.Disconnect();
    // Else one outage would use up the run's queries.
    if (!outcome.FError.empty()) std::this_thread::sleep_for(500ms);
  }
  aMember.FClient.FreeStatement();
  aMember.FQuery = nullptr;
}

bool TCrowd::IsAtWork(const TTally& aTally, TClock::time_point aDeadline) const {
  if (TClock::now() > aDeadline) GiveUp(aTally, "The run is out of time.");
  bool isAtWork = false;
  for (const TMember& member : FMembers) {
    const TQuery* const query = member.FQuery;
    if (!query) continue;
    if (TClock::now() - member.FSince.load() > kLongestQuery) {
      GiveUp(aTally, fmt::format("A query hangs ({}): {}", query->FKind, query->FText));
    }
    isAtWork = true;
  }
  return isAtWork;
}

}  // namespace dravik::soak
