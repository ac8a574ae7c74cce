#pragma once

#include <chrono>

#include "platform/error.h"
#include "server/host/core_client.h"

namespace dravik {

class TProviderList;

struct EClientUpdateFailed : Exception {
  using Exception::Exception;
};

// How long the component may stay silent where nobody could cancel the wait. A running job has no such limit:
// a selection may take hours, and the job's stop ends it.
struct THostTimeLimits {
  std::chrono::milliseconds FHandshake = std::chrono::seconds(30);  // "version", "update", "getsysinfo"
  std::chrono::milliseconds FCatalogue = std::chrono::minutes(10);
  std::chrono::milliseconds FFinish = std::chrono::seconds(2);
  // For a caller that waits, a service call: the longest that a silent component holds it. A live component
  // answers a handshake in milliseconds; one that is still making a long reply answers "version" meanwhile,
  // and is then given its catalogue limit.
  std::chrono::milliseconds FAnswer = std::chrono::seconds(5);
};

// Registers "jBase": the provider that reads a T24 host's files through "coreclient.jar" there. Before its
// first request each provider makes sure that this is the archive in the server's data folder. aClients
// starts and restarts the component, and must outlive the providers.
void RegisterJbaseProvider(TProviderList& aProviders, ICoreClient& aClients,
                           const THostTimeLimits& aLimits = {});

}  // namespace dravik
