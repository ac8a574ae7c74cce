#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <vector>

#include "tests/soak/client.h"
#include "tests/soak/tally.h"

namespace dravik::soak {

// The clients. Half of them are remote, and some use the spare data source. They stay connected between
// phases, as those of a connection pool do.
class TCrowd {
 public:
  static constexpr int kSize = 64;

  TCrowd(std::vector<TQuery> aQueries, TDice aDice);

  // Returns when aCount queries have ended and every statement is freed. A query that hangs, or a run that is
  // past aDeadline, ends the process: its thread cannot be had back.
  void Run(int aCount, bool aCancels, TTally& aTally, std::chrono::steady_clock::time_point aDeadline);

 private:
  struct TMember {
    TMember(int aNumber, TDice aDice);

    const bool FIsRemote;
    TClient FClient;
    TDice FDice;
    std::atomic<const TQuery*> FQuery = nullptr;  // null once it has done its share
    std::atomic<std::chrono::steady_clock::time_point> FSince;
  };

  void Work(TMember& aMember, bool aCancels, TTally& aTally);
  bool IsAtWork(const TTally& aTally, std::chrono::steady_clock::time_point aDeadline) const;

  const std::vector<TQuery> FQueries;
  std::deque<TMember> FMembers;
  std::atomic<int> FQueriesLeft = 0;
};

}  // namespace dravik::soak
