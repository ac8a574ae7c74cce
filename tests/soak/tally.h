#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/soak/client.h"

namespace dravik::soak {

enum TDisturbance {
  diKill,
  diCut,
  diClientCancel,
  diAdminCancel,
  diEdit,
  diServerFull,
  diClientFull,
  diCount
};

// What happened in one phase of the run. Safe to call from any thread.
class TTally {
 public:
  // aComponent is the "host:port" by which errors name the component.
  explicit TTally(std::string aComponent) : FComponent(std::move(aComponent)) {}

  void Add(const TQuery& aQuery, bool aByDownload, const TOutcome& aOutcome);
  void Add(TDisturbance aDisturbance, int aTimes = 1);
  void AddFault(const std::string& aFault);

  int QueryCount() const { return FQueryCount; }
  void Print() const;

  // What is amiss; nothing when the phase has passed. In a calm one every query must succeed. In a disturbed
  // one every error must have its cause in a disturbance, and each of those must have hit a query.
  std::vector<std::string> Complaints(bool aIsDisturbed) const;

 private:
  struct TQueries {
    int FRun = 0;
    int FSucceeded = 0;
    int FEnded = 0;  // failed by a cancel or a kill of the component
  };
  struct TEffect {
    int FTimes = 0;
    int FErrors = 0;
  };

  const std::string FComponent;
  std::atomic<int> FQueryCount = 0;
  mutable std::mutex FLock;  // guards the rest
  std::map<std::string, TQueries> FKinds;
  std::array<TEffect, diCount> FEffects;
  std::map<std::string, int> FFaults;
};

}  // namespace dravik::soak
