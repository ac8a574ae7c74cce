#pragma once

#include <semaphore>

#include "server/shell/components.h"
#include "server/shell/http/http_message.h"
#include "server/shell/services/admin_impl.h"
#include "server/shell/services/administrators.h"
#include "server/shell/sessions/session_list.h"

namespace dravik {

// Everything under "/root": the two services and the download. Its end closes every session and empties the
// job list. Safe to call from any thread.
class TOdbcRestServer {
 public:
  // At most aMaxHeldPolls calls of GetJobStatus hold their answer at one time.
  TOdbcRestServer(TServerComponents& aComponents, int aMaxHeldPolls);
  ~TOdbcRestServer();

  // A THttpHandler.
  THttpAnswer Handle(const THttpRequest& aRequest);

 private:
  THttpAnswer GetFile(const THttpRequest& aRequest);

  TServerComponents& FComponents;
  TAdministrators FAdministrators;
  TAdminImpl FAdmin;
  TDownloadRegister FDownloads;
  TSessionList FSessions;
  std::counting_semaphore<> FWaitingRoom;
};

}  // namespace dravik
