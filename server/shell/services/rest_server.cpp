#include "server/shell/services/rest_server.h"

#include "platform/ascii.h"
#include "protocol/http/rest_error.h"
#include "server/foundation/logger.h"
#include "server/shell/services/odbc_server.h"

namespace dravik {
namespace {

constexpr std::string_view kRoot = "/root/";

// A link that a browser follows must not run a method.
const std::string& PostedBody(const THttpRequest& aRequest) {
  if (aRequest.FMethod != "POST") throw ERestError(405, "A method of a service is called by POST.");
  return aRequest.FBody;
}

template <typename TServer>
THttpAnswer ServeClient(TServer aServer, std::string_view aMethod, const THttpRequest& aRequest) try {
  return {ServeRequest(aServer, aMethod, PostedBody(aRequest))};
} catch (const EInvalidSession& error) {
  // The session list counts these: a line for each would let whoever tries numbers fill the disk.
  throw ERestError(500, error.what());
}

}  // namespace

TOdbcRestServer::TOdbcRestServer(TServerComponents& aComponents, TWaitingRoom& aWaitingRoom)
    : FComponents(aComponents),
      FAdministrators(aComponents.ServerConfig().ConfigFolder()),
      FAdmin(aComponents),
      FSessions(aComponents.ProviderList(), aComponents.JobList(), FDownloads),
      FWaitingRoom(aWaitingRoom) {}

TOdbcRestServer::~TOdbcRestServer() {
  CloseSessions();
  FComponents.JobList().Clear();
}

THttpAnswer TOdbcRestServer::Handle(const THttpRequest& aRequest) {
  const TLoggedCall call(fmt::format("{} from {}", aRequest.FPath, aRequest.FRemoteIp));
  const std::string_view path = aRequest.FPath;
  const std::string_view name = StartsText(path, kRoot) ? path.substr(kRoot.size()) : "";
  const std::string_view service = name.substr(0, name.find('.'));
  const std::string_view method = name.substr(std::min(service.size() + 1, name.size()));

  if (SameText(service, kOdbcApiName)) {
    return ServeClient(TOdbcServer(FComponents, FSessions, FWaitingRoom, aRequest.FRemoteIp), method,
                       aRequest);
  }
  if (SameText(service, kNarrowOdbcApiName)) {
    return ServeClient(TNarrowOdbcServer(FComponents, FSessions, FWaitingRoom, aRequest.FRemoteIp), method,
                       aRequest);
  }
  if (SameText(service, kAdminServiceName)) {
    if (!FAdministrators.Admit(aRequest.FAuthorization, aRequest.FRemoteIp)) {
      throw ERestError(401, "Invalid user name or password.");
    }
    return {ServeRequest(FAdmin, method, PostedBody(aRequest))};
  }
  if (SameText(name, "GetFile")) return GetFile(aRequest);
  if (SameText(name, "GetJobFile")) return {};
  throw ERestError(404, "Unknown service.");
}

THttpAnswer TOdbcRestServer::GetFile(const THttpRequest& aRequest) {
  const auto name = aRequest.FParameters.find("FileName");
  THttpAnswer answer;
  if (name != aRequest.FParameters.end())
    answer.FFile = FDownloads.BeginDownload(name->second, aRequest.FRemoteIp);
  // One answer for every reason, so that it tells nothing about the server's files.
  if (!answer.FFile) throw ERestError(404, "File not found.");
  return answer;
}

}  // namespace dravik
