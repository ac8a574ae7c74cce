#include <odbcinst.h>

#include <QApplication>

#include "driver/odbc/dsn/config_dsn.h"
#include "driver/odbc/setup/dsn_dialog.h"
#include "platform/error.h"
#include "platform/program.h"
#include "server/foundation/string_utils.h"

namespace dravik::driver {
namespace {

int Main(const TArguments& aArguments, char* aProgram) {
  if (aArguments.empty() || aArguments.size() > 3 || aArguments[0].starts_with('-')) {
    fmt::print(stderr,
               "Usage: {} DRIVER [DSN [MODE]]\n  MODE: 1 for a user's data source, 2 for the system's\n",
               kSetupProgram);
    return 2;
  }
  if (aArguments.size() == 3)
    SQLSetConfigMode(static_cast<UWORD>(TextToIntDef(aArguments[2], ODBC_BOTH_DSN)));

  // Qt does not get the arguments: it would take a name that begins with "-" for an option.
  int count = 1;
  const QApplication application(count, &aProgram);
  TfDSNSettings(aArguments[0], aArguments.size() > 1 ? aArguments[1] : "").exec();
  return 0;
}

}  // namespace
}  // namespace dravik::driver

int main(int aCount, char** aValues) {
  return dravik::RunProgram(
      aCount, aValues, [&](const auto& arguments) { return dravik::driver::Main(arguments, aValues[0]); });
}
