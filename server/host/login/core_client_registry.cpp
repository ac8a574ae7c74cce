#include "server/host/login/core_client_registry.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/socket.h"
#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

constexpr char kStartLine[] = "Press CTRL-C to stop the server...";
constexpr char kKeyFolder[] = "component_keys";
constexpr std::chrono::seconds kConnectTimeout{10};

THostAndPort AddressOf(const TParamList& aParams) {
  THostAndPort address = SplitHost(aParams.Get("host"));
  if (address.FPort.empty()) address.FPort = aParams.Get("port");
  if (address.FPort.empty()) address.FPort = kDefaultClientPort;
  return address;
}

std::string Endpoint(std::string_view aAddress, std::string_view aPort) {
  return fmt::format("{}:{}", aAddress, aPort);
}

// Where the component of these parameters answers; a host whose name is not known stands for itself.
std::vector<std::string> EndpointsOf(const TParamList& aParams) {
  const THostAndPort address = AddressOf(aParams);
  std::vector<std::string> addresses = AddressesOf(address.FHost);
  if (addresses.empty()) addresses.push_back(address.FHost);
  std::vector<std::string> endpoints;
  for (const std::string& each : addresses) endpoints.push_back(Endpoint(each, address.FPort));
  return endpoints;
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

TCoreClient::~TCoreClient() {
  while (!FClients.empty()) {
    const std::shared_ptr<TEntry> entry = FClients.begin()->second;
    Forget(*entry);
  }
}

bool TCoreClient::IsRunning(const TParamList& aParams) {
  // Without the lock first, so that a host which does not answer holds up no other.
  if (Answers(aParams)) return true;
  const std::lock_guard lock(FLock);
  if (!Find(aParams)) return false;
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
  if (Find(aParams)) return true;

  // The command never brings the prompt back: it is done when the component says that it runs.
  aParams.Set("jshell_key", aParams.Get("jshell_key") + "," + kStartLine);
  aParams.Set("trim_jshell_key", "0");
  auto entry = std::make_shared<TEntry>();
  entry->FLogin = std::make_unique<TjBASEComm>(FConfigFolder);
  const std::string output = entry->FLogin->Execute(aParams, {"dravik_startup.sh", archive, "-nolog"}, true);
  if (output.find(kStartLine) == std::string::npos) {
    Logger().Log(llError, "{} did not start on {}: {}", archive, aParams.Get("host"),
                 WithoutServerKey(output));
    return false;
  }
  // An archive of before the key serves by address, until the server's own replaces it.
  entry->FKey = ServerKeyIn(output);
  entry->FEndpoints = EndpointsOf(aParams);
  for (const std::string& endpoint : entry->FEndpoints) FClients[endpoint] = entry;
  {
    const std::lock_guard keyLock(FKeyLock);
    for (const std::string& endpoint : entry->FEndpoints) FKeys[endpoint] = entry->FKey;
  }
  if (!entry->FKey.empty()) {
    try {
      EnsurePrivateFolder(FConfigFolder / kKeyFolder);
      for (const std::string& endpoint : entry->FEndpoints) ReplaceFile(KeyFile(endpoint), entry->FKey);
    } catch (const std::exception& error) {
      Logger().Log(llError, "The key of {} is not kept for other programs: {}", archive, error.what());
    }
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
  return Find(aParams) != nullptr;
}

std::string TCoreClient::KeyOf(const std::string& aAddress, int aPort) {
  const std::string endpoint = Endpoint(aAddress, std::to_string(aPort));
  {
    const std::lock_guard lock(FKeyLock);
    if (const auto found = FKeys.find(endpoint); found != FKeys.end()) return found->second;
  }
  // Written by a server or tool of this account whose component runs there; a file of anyone else is no
  // key of ours.
  const std::filesystem::path file = KeyFile(endpoint);
  try {
    return IsOwnPlainFile(file) ? std::string(Trim(ReadFile(file))) : "";
  } catch (const EOSError&) {
    return "";  // gone meanwhile
  }
}

std::shared_ptr<TCoreClient::TEntry> TCoreClient::Find(const TParamList& aParams) const {
  for (const std::string& endpoint : EndpointsOf(aParams)) {
    if (const auto found = FClients.find(endpoint); found != FClients.end()) return found->second;
  }
  return nullptr;
}

void TCoreClient::Remove(const TParamList& aParams) {
  const std::shared_ptr<TEntry> entry = Find(aParams);
  if (!entry) return;
  Forget(*entry);
  Logger().Log(llInfo, "coreclient.jar on {} stopped.", aParams.Get("host"));
}

void TCoreClient::Forget(const TEntry& aEntry) {
  {
    const std::lock_guard keyLock(FKeyLock);
    for (const std::string& endpoint : aEntry.FEndpoints) FKeys.erase(endpoint);
  }
  for (const std::string& endpoint : aEntry.FEndpoints) {
    // Another program may have started the next component there since.
    const std::filesystem::path file = KeyFile(endpoint);
    try {
      if (IsOwnPlainFile(file) && Trim(ReadFile(file)) == aEntry.FKey) DeleteFile(file);
    } catch (const EOSError&) {
      // gone already
    }
    FClients.erase(endpoint);
  }
}

std::filesystem::path TCoreClient::KeyFile(const std::string& aEndpoint) const {
  std::string name = aEndpoint;
  std::replace(name.begin(), name.end(), ':', '_');
  return FConfigFolder / kKeyFolder / name;
}

}  // namespace dravik
