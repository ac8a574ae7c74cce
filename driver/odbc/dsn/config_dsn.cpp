#include "driver/odbc/dsn/config_dsn.h"

#include <odbcinst.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "driver/odbc/base/library_path.h"
#include "driver/odbc/dsn/dsn_repo.h"
#include "platform/error.h"
#include "protocol/connection_text.h"

namespace dravik::driver {
namespace {

// A program of its own, because the administrator may be built on another widget toolkit, or another version
// of ours, and because the applications that only query should not have to load one.
void Edit(std::string aDriver, std::string aName) {
  UWORD configMode = ODBC_BOTH_DSN;
  SQLGetConfigMode(&configMode);
  std::string mode = std::to_string(configMode);
  std::string program = canonical(LibraryPath()).replace_filename(kSetupProgram);
  const std::array<char*, 5> arguments{program.data(), aDriver.data(), aName.data(), mode.data(), nullptr};

  pid_t child = 0;
  if (const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ)) {
    throw EOSError("Cannot start " + program, error);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (status != 0) throw Exception("{} could not show the dialog.", program);
}

}  // namespace

void ConfigureDSN(bool aHasParentWindow, unsigned aRequest, const std::string& aDriver,
                  const std::string& aAttributes) {
  const std::string name = GetNamedValue(aAttributes, "DSN", '\0');
  if (aRequest == ODBC_REMOVE_DSN) {
    TDSNSettingsRepoRegistry::DeleteDSN(name);
  } else if ((aRequest == ODBC_ADD_DSN || aRequest == ODBC_CONFIG_DSN) && aHasParentWindow) {
    Edit(aDriver, name);
  }
}

}  // namespace dravik::driver
