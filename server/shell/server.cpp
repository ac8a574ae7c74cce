#include "server/shell/server.h"

namespace dravik {
namespace {

// Clients poll once a second; without this wait a query of a few rows would take that long.
constexpr std::chrono::milliseconds kFirstPollWait{500};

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
      FPort(ConfiguredPort(aComponents.ServerConfig())),
      FTempDir(aComponents.ServerConfig().TempDir()),
      FResultFolder(aComponents.ServerConfig()),
      FWaitingRoom(THttpServer::kWorkerCount / 2, kFirstPollWait),
      FRestServer(aComponents, FWaitingRoom),
      FHttpServer(
          FPort, [this](const THttpRequest& request) { return FRestServer.Handle(request); },
          [this] { FComponents.ConnectionPool().EndCurrentThread(); }),
      FConfigWatch(aComponents.EventBus().Subscribe<TConfigUpdatedEvent>(
          [this](const TConfigUpdatedEvent&) { ReportSettingsReadAtStart(); })) {}

void TServer::ReportSettingsReadAtStart() const {
  const TServerConfig& config = FComponents.ServerConfig();
  const std::string file = config.ConfigFolder() / "config.ini";
  if (const std::string port = config.Port(); ParsePort(port) != FPort) {
    Logger().Log(llError,
                 "\"Port\" in {} is now \"{}\", but the server serves port {} until it is restarted.", file,
                 port, FPort);
  }
  // Another server that starts on the new folder sees no server there, and deletes what this one puts there.
  if (const std::filesystem::path folder = config.TempDir(); folder != FTempDir) {
    Logger().Log(
        llError,
        "\"Temp\" in {} is now {}: new result files go there, but until the server is restarted only "
        "{} is kept from the clean-up of another server that starts.",
        file, folder.string(), FTempDir.string());
  }
}

void TServer::Stop(const std::string& aReason) try {
  FRestServer.DeleteHandedOutFiles();
  FComponents.JobList().CancelAll(aReason);
  FHttpServer.Stop();
  // Before the workers are waited for: it ends whatever the last calls have begun meanwhile.
  FRestServer.CloseSessions();
} catch (const std::exception& error) {
  Logger().Log(llError, "Cancelling the jobs failed. {}", DescribeError(error));
}

}  // namespace dravik
