#pragma once

#include <memory>
#include <string>

#include "protocol/http/rest_client.h"
#include "protocol/services/admin_service.h"

namespace dravik::admin {

struct TConnectivityDetails {
  std::string FServer;
  std::string FPort;
  std::string FUsername;
  std::string FPassword;
};

// The tool's one link to the server. Every request carries the operator's name and password.
class TServerLink {
 public:
  // Does not contact the server. Raises when the port is no port number.
  explicit TServerLink(const TConnectivityDetails& aDetails);

  // Asks the server for its contract, which is where wrong credentials are refused. Raises ERestError.
  void Connect();

  // After Connect; for any thread but the window's. Its calls raise ERestError with the server's own text.
  IDrvAdminService& Service() { return *FService; }

  // Fails the calls in progress, and all later ones, so that a closing window need not wait for a slow
  // server.
  void Abort() { FClient.Abort(); }

  // "user@server:port"
  const std::string& Title() const { return FTitle; }

 private:
  TRestClient FClient;
  std::unique_ptr<IDrvAdminService> FService;
  std::string FTitle;
};

}  // namespace dravik::admin
