#include "server/shell/server.h"

namespace dravik {
namespace {

int ConfiguredPort(const TServerConfig& aConfig) {
  const std::string text = aConfig.Port();
  if (const std::optional<int> port = ParsePort(text)) return *port;
  const std::string file = aConfig.ConfigFolder() / "config.ini";
  if (text.empty()) throw Exception("\"Port\" is not set in {}.", file);
  throw Exception("\"Port\" in {} must be a number from 1 to 65535, not \"{}\".", file, text);
}

}  // namespace

TServer::TServer(TServerComponents& aComponents)
    : FComponents(aComponents),
      FRestServer(aComponents, THttpServer::kWorkerCount / 2),
      FHttpServer(
          ConfiguredPort(aComponents.ServerConfig()),
          [this](const THttpRequest& request) { return FRestServer.Handle(request); },
          [this] { FComponents.ConnectionPool().EndCurrentThread(); }) {}

void TServer::CancelJobs(const std::string& aReason) try {
  FComponents.JobList().CancelAll(aReason);
} catch (const std::exception& error) {
  Logger().Log(llError, "Cancelling the jobs failed. {}", DescribeError(error));
}

}  // namespace dravik
