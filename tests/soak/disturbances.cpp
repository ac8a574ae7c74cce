#include "tests/soak/disturbances.h"

#include "platform/thread.h"
#include "tests/support/wait.h"

namespace dravik::soak {
namespace {

using namespace std::chrono_literals;

void Require(const TAdminOutcome& aOutcome) {
  if (!aOutcome.FResult) throw Exception(aOutcome.FErrorMsg);
}

}  // namespace

TDisturbances::TDisturbances(TSite& aSite, TTally& aTally, TDice aDice) : FSite(aSite), FTally(aTally) {
  FSite.FCutsDownloads = true;
  Repeat(diKill, 900, aDice.Split(), [this](TDice& dice) { RestartComponent(dice); });
  Repeat(diAdminCancel, 40, aDice.Split(), [this](TDice& dice) { CancelSomeQuery(dice); });
  Repeat(diEdit, 100, aDice.Split(), [this](TDice& dice) { EditDataSources(dice); });
  Repeat(diServerFull, 500, aDice.Split(), [this](TDice& dice) { FillDisk(FSite.FServerDisk, dice); });
  Repeat(diClientFull, 700, aDice.Split(), [this](TDice& dice) { FillDisk(FSite.FClientDisk, dice); });
}

void TDisturbances::Stop() {
  FStop.request_stop();
  FSite.FCutsDownloads = false;
  FTally.Add(diCut, FSite.FTunnel.CutCount());
  if (!test::WaitUntil([this] { return FAtWork == 0; }, 2min)) FTally.AddFault("A disturbance does not end.");
}

void TDisturbances::Repeat(TDisturbance aKind, int aQueriesBetween, TDice aDice, TAction aAction) {
  ++FAtWork;
  FThreads.push_back(StartThread("Disturbance", [=, this](const std::stop_token& end) mutable {
    {
      const std::stop_callback onEnd(end, [this] { FStop.request_stop(); });
      while (AwaitQueries(aDice.Between(aQueriesBetween / 2, aQueriesBetween * 3 / 2))) {
        try {
          aAction(aDice);
          FTally.Add(aKind);
        } catch (const std::exception& error) {
          FTally.AddFault("A disturbance failed: " + DescribeError(error));
        }
      }
    }
    --FAtWork;
    while (SleepUnlessStopped(end, 1h)) {
    }
  }));
}

bool TDisturbances::AwaitQueries(int aCount) {
  const int goal = FTally.QueryCount() + aCount;
  while (SleepUnlessStopped(FStop.get_token(), 5ms)) {
    if (FTally.QueryCount() >= goal) return true;
  }
  return false;
}

// A component that is back at once is asked for batches that it has never heard of.
void TDisturbances::RestartComponent(TDice& aDice) {
  FSite.FBank.Component().Stop();
  AwaitQueries(aDice.AnySize(6));
  FSite.FBank.Component().Start();
}

void TDisturbances::CancelSomeQuery(TDice& aDice) {
  TActivityRecords queries = FSite.FAdmin->RetrieveActivity();
  // Now and then one that has ended already.
  if (!aDice.OneIn(4)) std::erase_if(queries, [](const auto& query) { return query.FStatus != "Running"; });
  if (!queries.empty()) FSite.FAdmin->CancelQuery(aDice.Pick(queries).FId);
}

// BANK is always there, so its clients must not notice any of this.
void TDisturbances::EditDataSources(TDice& aDice) {
  IDrvAdminService& admin = *FSite.FAdmin;
  TDataSourceRecord source = aDice.Pick(admin.GetDataSourceList());
  const std::string spare(TSite::kSpareAlias);
  switch (aDice.Between(1, 4)) {
    case 1:
      source.FDescription = fmt::format("Edit {}", aDice.Between(1, 1000));
      source.FCompression = aDice.OneIn(2);
      admin.DataSourceUpdate(source);
      break;
    case 2:
      Require(admin.DataSourceRename(spare, "ELSEWHERE"));
      AwaitQueries(20);
      Require(admin.DataSourceRename("ELSEWHERE", spare));
      break;
    case 3:
      Require(admin.DataSourceDelete(spare));
      AwaitQueries(20);
      source.FName = spare;
      admin.DataSourceUpdate(source);
      break;
    default:
      FSite.WriteAliases(aDice.OneIn(2));
  }
}

// With a little room left, a write fails at a later stage. Ending queries free room, so it is taken again.
void TDisturbances::FillDisk(const TSmallDisk& aDisk, TDice& aDice) {
  for (int round = 0; round < 8; ++round) {
    aDisk.Fill(aDice.AnySize(19));
    AwaitQueries(5);
  }
  aDisk.Relieve();
}

}  // namespace dravik::soak
