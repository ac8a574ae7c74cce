#include "desktop/admin/server_link.h"

namespace dravik::admin {

TServerLink::TServerLink(const TConnectivityDetails& aDetails)
    : FClient({.FHost = aDetails.FServer,
               .FPort = aDetails.FPort,
               .FUserName = aDetails.FUsername,
               .FPassword = aDetails.FPassword,
               .FReceiveTimeout = std::chrono::seconds(90)}),
      FTitle(aDetails.FUsername + "@" + aDetails.FServer + ":" + aDetails.FPort) {}

void TServerLink::Connect() {
  FService = DefineAdminService(FClient);
}

}  // namespace dravik::admin
