#include <fmt/core.h>

#include <cstdio>
#include <iostream>

#include "platform/program.h"
#include "server/foundation/string_utils.h"
#include "tools/loadprobe/test_jobs.h"

namespace dravik {
namespace {

// Empty at the end of the input.
std::string Ask(std::string_view aPrompt) {
  fmt::print("{}", aPrompt);
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  return line;
}

// The findings are the program's whole purpose, so they are shown whatever the log level: by the log's echo
// where the level lets them through.
void Report(const std::string& aLine) {
  if (Logger().IsLoggable(llInfo)) {
    Logger().Log(llInfo, aLine);
    Logger().Flush();
    return;
  }
  fmt::print("{}\n", aLine);
  std::fflush(stdout);
}

// Nothing when the operator wants to leave.
std::optional<TAlias> ChooseAlias(const std::vector<TAlias>& aAliases) {
  fmt::print("\nSelect alias to test:\n");
  int count = 0;
  for (const TAlias& alias : aAliases)
    fmt::print("{}. {} ({})\n", ++count, alias.GetName(), alias.GetDescription());
  const int number = TextToIntDef(Trim(Ask("\nEnter alias number (0 - Exit): ")), 0);
  if (number == 0) return std::nullopt;
  if (number < 0 || number > count) throw Exception("There is no alias number {}.", number);
  return aAliases[number - 1];
}

// False when the operator left without a test.
bool Probe() {
  TFoundation foundation(GetConfigFolder(), /*aEchoLogToConsole=*/true);
  TServerComponents components(foundation);
  const TProbeSettings settings = TProbeSettings::Load("./loadprobe.ini");
  const std::optional<TAlias> alias = ChooseAlias(components.AliasList().GetAll());
  if (!alias) return false;

  TTestJobs jobs(components, alias->GetName(), settings.FTestTable);
  Report("Test alias: " + alias->GetName());
  Report("Test table: " + settings.FTestTable);
  const TOptimum best = FindOptimalSpuCount(settings, std::bind_front(&TTestJobs::Measure, &jobs), Report);
  Report("");
  Report(fmt::format("Optimal SPU count is {} with RPS={}", best.FSpuCount, best.FRPS));
  components.ConnectionPool().EndCurrentThread();
  return true;
}

int Main(const TArguments& /*aArguments*/) {
  int exitCode = 0;
  try {
    if (!Probe()) return 0;
  } catch (const std::exception& error) {
    std::fflush(stdout);
    fmt::print(stderr, "{}\n", DescribeError(error));
    exitCode = 1;
  }
  Ask("Click <ENTER> to exit.\n");
  return exitCode;
}

}  // namespace
}  // namespace dravik

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, dravik::Main);
}
