#include <fmt/core.h>

#include "platform/program.h"
#include "tools/installers/odbc/driver_registration.h"

namespace dravik {
namespace {

int Main(const TArguments& aArguments) {
  if (HasSwitch(aArguments, "install")) {
    const auto folder = HasSwitch(aArguments, "local") ? ProgramPath().parent_path() : SystemDriverFolder();
    fmt::print("Driver installed. Usage count: {}\n", InstallDriver(folder / kDriverFile));
  } else if (HasSwitch(aArguments, "uninstall")) {
    fmt::print("Driver uninstalled. Usage count: {}\n", UninstallDriver());
  } else {
    fmt::print("Usage: \r\n  -install: installs driver\r\n  -uninstall: uninstalls driver\n");
  }
  return 0;
}

}  // namespace
}  // namespace dravik

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, dravik::Main);
}
