#pragma once

#include "server/engine/engine.h"
#include "server/host/login/core_client_registry.h"
#include "server/providers/database/connection_pool.h"

namespace dravik {

// The engine with every back end wired in: all that the two hosts and the load-test tool have in common.
// aFoundation must outlive it.
class TServerComponents {
 public:
  explicit TServerComponents(TFoundation& aFoundation);

  const TServerConfig& ServerConfig() const { return FConfig; }
  TEventBus& EventBus() { return FEventBus; }
  TConnectionPool& ConnectionPool() { return FConnectionPool; }
  ICoreClient& CoreClients() { return FCoreClients; }
  TAliasList& AliasList() { return FEngine.AliasList(); }
  TProviderContext& ProviderContext() { return FEngine.ProviderContext(); }
  TProviderList& ProviderList() { return FEngine.ProviderList(); }
  TConsumerList& ConsumerList() { return FEngine.ConsumerList(); }
  TJobList& JobList() { return FEngine.JobList(); }

 private:
  void RegisterServerComponents();

  const TServerConfig& FConfig;
  TEventBus& FEventBus;
  TConnectionPool FConnectionPool;
  TCoreClient FCoreClients;
  TEngine FEngine;  // ends first: its providers use the members above until they are freed
};

}  // namespace dravik
