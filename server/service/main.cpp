#include <fmt/core.h>

#include "platform/error.h"
#include "platform/process_use.h"
#include "platform/program.h"
#include "server/service/service_host.h"
#include "server/service/service_identity.h"
#include "server/service/service_installer.h"

namespace dravik {
namespace {

int Main(const TArguments& aArguments) {
  BoundAllocatorPools();
  const TServiceInstaller installer{GetUnitFolder(), ProgramPath(), GetConfigFolder()};
  if (HasSwitch(aArguments, "install")) {
    installer.Install();
    fmt::print("The service {} is installed and running.\n", kServiceName);
  } else if (HasSwitch(aArguments, "uninstall")) {
    installer.Uninstall();
    fmt::print("The service {} is uninstalled.\n", kServiceName);
  } else if (aArguments.empty()) {
    RunService(GetConfigFolder());
  } else {
    throw Exception("Usage: qxservice [-install | -uninstall]");
  }
  return 0;
}

}  // namespace
}  // namespace dravik

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, dravik::Main);
}
