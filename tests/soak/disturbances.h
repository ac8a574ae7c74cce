#pragma once

#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

#include "tests/soak/site.h"
#include "tests/soak/tally.h"

namespace dravik::soak {

// Makes things go wrong, each on a thread of its own, until Stop. They are paced by the number of queries
// that have ended, so a slow machine sees as many as a fast one. The object must live for as long as the
// component is needed, because that ends with the thread that started it last.
class TDisturbances {
 public:
  TDisturbances(TSite& aSite, TTally& aTally, TDice aDice);

  // Returns when all is in order again.
  void Stop();

 private:
  using TAction = std::function<void(TDice&)>;

  void Repeat(TDisturbance aKind, int aQueriesBetween, TDice aDice, TAction aAction);
  // False after a stop.
  bool AwaitQueries(int aCount);

  void RestartComponent(TDice& aDice);
  void CancelSomeQuery(TDice& aDice);
  void EditDataSources(TDice& aDice);
  void FillDisk(const TSmallDisk& aDisk, TDice& aDice);

  TSite& FSite;
  TTally& FTally;
  std::stop_source FStop;
  std::atomic<int> FAtWork = 0;
  std::vector<std::jthread> FThreads;
};

}  // namespace dravik::soak
