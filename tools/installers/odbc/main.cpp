#include <fmt/core.h>

#include "platform/program.h"
#include "tools/installers/odbc/driver_registration.h"

namespace dravik {
namespace {

int Main(const TArguments& aArguments) {
  if (HasSwitch(aArguments, "install")) {
    const auto folder = HasSwitch(aArguments, "local") ? ProgramPath().parent_path() : SystemDriverFolder();
    const auto library = folder / kDriverFile;
    fmt::print("Driver installed. Usage count: {}\n", InstallDriver(library));
    // No error: a package's script may well register the library before it is unpacked.
    if (!exists(library)) fmt::print(stderr, "Warning: {} does not exist yet.\n", library.string());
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
