#pragma once

#include "server/shell/components.h"
#include "server/shell/http/http_message.h"
#include "server/shell/services/admin_impl.h"
#include "server/shell/services/administrators.h"
#include "server/shell/services/waiting_room.h"
#include "server/shell/sessions/session_list.h"

namespace dravik {

// Everything under "/root": the two services and the download. Its end closes every session and empties the
// job list. Safe to call from any thread.
class TOdbcRestServer {
 public:
  TOdbcRestServer(TServerComponents& aComponents, TWaitingRoom& aWaitingRoom);
  ~TOdbcRestServer();

  // A THttpHandler.
  THttpAnswer Handle(const THttpRequest& aRequest);

  void DeleteHandedOutFiles() { FDownloads.DeleteAll(); }
  void CloseSessions() { FSessions.CloseAll(); }

 private:
  THttpAnswer GetFile(const THttpRequest& aRequest);

  TServerComponents& FComponents;
  TAdministrators FAdministrators;
  TAdminImpl FAdmin;
  TDownloadRegister FDownloads;
  TSessionList FSessions;
  TWaitingRoom& FWaitingRoom;
};

}  // namespace dravik
