#pragma once

#include "server/shell/components.h"
#include "server/shell/http/http_server.h"
#include "server/shell/services/rest_server.h"

namespace dravik {

// The server on the network, which both hosts run. Its end stops the listening, ends every session with its
// jobs and leaves no result file behind.
class TServer {
 public:
  // Listens on the configured port when this returns; raises when there is none or it cannot be opened.
  explicit TServer(TServerComponents& aComponents);

  // A host calls this before it ends the server: clients that are waiting learn the reason, and no worker is
  // left waiting for a job. Never raises.
  void CancelJobs(const std::string& aReason);

 private:
  TServerComponents& FComponents;
  TOdbcRestServer FRestServer;
  THttpServer FHttpServer;
};

}  // namespace dravik
