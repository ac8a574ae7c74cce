#pragma once

#include "server/shell/components.h"
#include "server/shell/http/http_server.h"
#include "server/shell/result_folder.h"
#include "server/shell/services/rest_server.h"

namespace dravik {

// The server on the network, which both hosts run. Its end waits for the calls in progress.
class TServer {
 public:
  // Listens on the configured port when this returns; raises when there is none or it cannot be opened.
  explicit TServer(TServerComponents& aComponents);

  // A host calls this before it ends the server: the jobs end with aReason, which waiting clients learn, then
  // the serving and the sessions end. The result files are gone before anything is waited for. Never raises.
  void Stop(const std::string& aReason);

 private:
  // Every other setting counts at its next use; these two are taken once, and a change says so.
  void ReportSettingsReadAtStart() const;

  TServerComponents& FComponents;
  const int FPort;  // read first, so that a server that cannot serve changes nothing
  const std::filesystem::path FTempDir;
  TResultFolder FResultFolder;  // tidied before anyone is served
  TWaitingRoom FWaitingRoom;
  TOdbcRestServer FRestServer;
  THttpServer FHttpServer;
  TSubscription FConfigWatch;  // ends first: it reads the members above
};

}  // namespace dravik
