#include "server/host/login/core_client_registry.h"

#include "platform/socket.h"
#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

constexpr char kStartLine[] = "Press CTRL-C to stop the server...";
constexpr std::chrono::seconds kConnectTimeout{10};

THostAndPort AddressOf(const TParamList& aParams) {
  THostAndPort address = SplitHost(aParams.Get("host"));
  if (address.FPort.empty()) address.FPort = aParams.Get("port");
  if (address.FPort.empty()) address.FPort = kDefaultClientPort;
  return address;
}

std::string ClientKey(const TParamList& aParams) {
  const THostAndPort address = AddressOf(aParams);
  return address.FHost + ":" + address.FPort;
}

bool Answers(const TParamList& aParams) {
  const THostAndPort address = AddressOf(aParams);
  try {
    TSocket::Connect(address.FHost, TextToIntDef(address.FPort, 0), kConnectTimeout);
    return true;
  } catch (const ESocketError&) {
    return false;
  }
}

}  // namespace

bool TCoreClient::IsRunning(const TParamList& aParams) {
  // Without the lock first, so that a host which does not answer holds up no other.
  if (Answers(aParams)) return true;
  const std::lock_guard lock(FLock);
  if (!FClients.contains(ClientKey(aParams))) return false;
  // The entry may be a start that another thread has finished meanwhile.
  if (Answers(aParams)) return true;
  Remove(aParams);
  return false;
}

bool TCoreClient::Start(TParamList& aParams) {
  if (aParams.Get("user").empty() || (aParams.Get("password").empty() && aParams.Get("PrivateKey").empty())) {
    return false;
  }
  const std::string archive =
      aParams.Get("clientname").empty() ? "coreclient.jar" : aParams.Get("clientname");
  Logger().Log(llInfo, "Starting {} on {}", archive, aParams.Get("host"));
  const std::lock_guard lock(FLock);
  if (FClients.contains(ClientKey(aParams))) return true;

  // The command never brings the prompt back: it is done when the component says that it runs.
  aParams.Set("jshell_key", aParams.Get("jshell_key") + "," + kStartLine);
  aParams.Set("trim_jshell_key", "0");
  auto comm = std::make_unique<TjBASEComm>(FConfigFolder);
  const std::string output = comm->Execute(aParams, {"dravik_startup.sh", archive, "-nolog"}, true);
  if (output.find(kStartLine) == std::string::npos) {
    Logger().Log(llError, "{} did not start on {}: {}", archive, aParams.Get("host"),
                 WithoutServerKey(output));
    return false;
  }
  FClients[ClientKey(aParams)] = std::move(comm);
  {
    // An archive of before the key serves by address, until the server's own replaces it.
    const std::lock_guard keyLock(FKeyLock);
    FKeys[ClientKey(aParams)] = ServerKeyIn(output);
  }
  Logger().Log(llInfo, "{} started", archive);
  return true;
}

void TCoreClient::Stop(const TParamList& aParams) {
  const std::lock_guard lock(FLock);
  Remove(aParams);
}

bool TCoreClient::IsStarted(const TParamList& aParams) {
  const std::lock_guard lock(FLock);
  return FClients.contains(ClientKey(aParams));
}

std::string TCoreClient::KeyOf(const TParamList& aParams) {
  const std::lock_guard lock(FKeyLock);
  const auto found = FKeys.find(ClientKey(aParams));
  return found == FKeys.end() ? "" : found->second;
}

void TCoreClient::Remove(const TParamList& aParams) {
  {
    const std::lock_guard keyLock(FKeyLock);
    FKeys.erase(ClientKey(aParams));
  }
  if (FClients.erase(ClientKey(aParams)) > 0) {
    Logger().Log(llInfo, "coreclient.jar on {} stopped.", aParams.Get("host"));
  }
}

}  // namespace dravik
