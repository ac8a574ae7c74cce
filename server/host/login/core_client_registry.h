#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/host/core_client.h"
#include "server/host/login/jbase_comm.h"

namespace dravik {

// Starts a host's component inside a terminal login and keeps that login open; closing it ends the
// component. All of them end with the registry.
//
// The key of each component that it starts lies, while the component runs, in "component_keys" of the data
// folder, a folder that only this account may enter, so that the bank's own tools reach the component beside
// the server, and no other account learns the key.
class TCoreClient final : public ICoreClient {
 public:
  explicit TCoreClient(std::filesystem::path aConfigFolder) : FConfigFolder(std::move(aConfigFolder)) {}
  TCoreClient(const TCoreClient&) = delete;
  TCoreClient& operator=(const TCoreClient&) = delete;
  ~TCoreClient() override;

  bool IsRunning(const TParamList& aParams) override;
  bool Start(TParamList& aParams) override;
  void Stop(const TParamList& aParams) override;
  bool IsStarted(const TParamList& aParams) override;
  std::string KeyOf(const std::string& aAddress, int aPort) override;

 private:
  // One component, listed under each address at which it answers.
  struct TEntry {
    std::unique_ptr<TjBASEComm> FLogin;
    std::vector<std::string> FEndpoints;  // "address:port"
    std::string FKey;
  };

  std::shared_ptr<TEntry> Find(const TParamList& aParams) const;  // with FLock held
  void Remove(const TParamList& aParams);                         // with FLock held
  void Forget(const TEntry& aEntry);
  std::filesystem::path KeyFile(const std::string& aEndpoint) const;

  const std::filesystem::path FConfigFolder;
  std::mutex FLock;  // guards FClients, and is held across a whole start or stop
  std::map<std::string, std::shared_ptr<TEntry>> FClients;
  // Apart, so that the requests to one host never wait for the start on another.
  std::mutex FKeyLock;                       // guards FKeys
  std::map<std::string, std::string> FKeys;  // by "address:port"
};

}  // namespace dravik
