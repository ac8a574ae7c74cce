#include "server/service/service_host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <systemd/sd-daemon.h>

#include "platform/stop_signals.h"
#include "server/service/service_identity.h"
#include "server/shell/server.h"
#include "server/shell/stop_limit.h"

namespace dravik {
namespace {

// The lock ends with the file's descriptor, so also with a crash.
TFile LockService(const std::filesystem::path& aConfigFolder) {
  TFile file(aConfigFolder / kServiceLockName, O_RDONLY | O_CREAT | O_NOFOLLOW);
  if (flock(file.Descriptor(), LOCK_EX | LOCK_NB) == 0) return file;
  if (errno == EWOULDBLOCK) throw Exception("An instance of the service is already running.");
  throw EOSError("Cannot lock the data folder");
}

void Notify(const std::string& aState) {
  sd_notify(0, aState.c_str());
}

}  // namespace

void RunService(const std::filesystem::path& aConfigFolder) {
  TStopSignals signals;
  TFoundation foundation(aConfigFolder);
  const TFile lock = LockService(aConfigFolder);
  TStopLimit stopLimit;
  TServerComponents components(foundation);
  TServer server(components);
  Notify(fmt::format("READY=1\nSTATUS={}", kServiceDescription));
  Logger().Log(llInfo, "Temp={}", foundation.ServerConfig().TempDir().string());

  signals.Wait();
  Notify("STOPPING=1");
  stopLimit.Start();
  server.Stop("Service stopped.");
}

}  // namespace dravik
