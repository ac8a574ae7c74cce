#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "server/host/jbase_provider.h"
#include "tests/support/bank/component.h"
#include "tests/support/engine/test_engine.h"

namespace dravik::test {

// A client registry without logins: it starts and stops the one component that it was given, if any, and
// knows its key as a registry knows the key of what it started.
class TDirectClients : public ICoreClient {
 public:
  void Manage(TComponent& aComponent);
  int StartCount() const { return FStartCount; }

  bool IsRunning(const TParamList& /*aParams*/) override { return false; }
  bool Start(TParamList& aParams) override;
  void Stop(const TParamList& aParams) override;
  bool IsStarted(const TParamList& /*aParams*/) override { return FComponent != nullptr; }
  // Without a component to manage, none: it serves this machine's address, as one started by hand does.
  std::string KeyOf(const std::string& aAddress, int aPort) override;

 private:
  TComponent* FComponent = nullptr;
  std::atomic<int> FStartCount = 0;
  std::mutex FKeyLock;  // guards FKey, which requests read while another thread restarts the component
  std::string FKey;
};

// An engine with the jBASE provider, this build's "coreclient.jar", and the data source "BANK" at aHost:
//   TRunningBank bank;
//   TBankEngine engine(bank.Host());
//   engine.Rows("select _ID from F_SECTOR");
// The registry is its first base so that it outlives the engine's jobs.
class TBankEngine : private TDirectClients, public TTestEngine {
 public:
  explicit TBankEngine(const std::string& aHost, const THostTimeLimits& aLimits = {});

  TDirectClients& Clients() { return *this; }
  // As it was added, for deriving others from it.
  const TAlias& Alias() const { return FAlias; }

 private:
  TAlias FAlias;
};

}  // namespace dravik::test
