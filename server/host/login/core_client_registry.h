#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/host/core_client.h"
#include "server/host/login/jbase_comm.h"

namespace dravik {

// Starts a host's component inside a terminal login and keeps that login open; closing it ends the
// component. All of them end with the registry.
class TCoreClient final : public ICoreClient {
 public:
  explicit TCoreClient(std::filesystem::path aConfigFolder) : FConfigFolder(std::move(aConfigFolder)) {}

  bool IsRunning(const TParamList& aParams) override;
  bool Start(TParamList& aParams) override;
  void Stop(const TParamList& aParams) override;
  bool IsStarted(const TParamList& aParams) override;
  std::string KeyOf(const TParamList& aParams) override;

 private:
  void Remove(const TParamList& aParams);

  const std::filesystem::path FConfigFolder;
  std::mutex FLock;  // guards FClients, and is held across a whole start or stop
  std::map<std::string, std::unique_ptr<TjBASEComm>> FClients;
  // Apart, so that the requests to one host never wait for the start on another.
  std::mutex FKeyLock;  // guards FKeys
  std::map<std::string, std::string> FKeys;
};

}  // namespace dravik
