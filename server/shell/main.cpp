#include <fmt/core.h>
#include <unistd.h>

#include <cstdio>

#include "platform/process_use.h"
#include "platform/program.h"
#include "platform/stop_signals.h"
#include "server/shell/server.h"
#include "server/shell/stop_limit.h"

namespace dravik {
namespace {

void RunConsoleServer(TServerComponents& aComponents, TStopSignals& aSignals, TStopLimit& aStopLimit,
                      bool aStopAtOnce) {
  Logger().Log(llInfo, "Temp={}", aComponents.ServerConfig().TempDir().string());
  TServer server(aComponents);
  fmt::print("\nBackground server is running.\n\nPress [Enter] to close the server.\n\n");
  std::fflush(stdout);
  if (!aStopAtOnce) aSignals.WaitForSignalOrLine();
  aStopLimit.Start();
  server.Stop("Server stopped.");
}

int Main(const TArguments& aArguments) {
  BoundAllocatorPools();
  TStopSignals signals;
  const TVersion version = ProductVersion();
  const std::string title = fmt::format("Dravik Server {}.{}/Linux64", version.FMajor, version.FMinor);
  if (isatty(STDOUT_FILENO)) fmt::print("\033]0;{}\007", title);

  TFoundation foundation(GetConfigFolder(), /*aEchoLogToConsole=*/true);
  Logger().Log(llInfo, title);
  TStopLimit stopLimit;
  TServerComponents components(foundation);
  // "install" only proves that the port can be opened.
  RunConsoleServer(components, signals, stopLimit, HasSwitch(aArguments, "install"));
  return 0;
}

}  // namespace
}  // namespace dravik

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, dravik::Main);
}
