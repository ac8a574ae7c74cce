#include <gmock/gmock.h>

#include "platform/files.h"
#include "tests/support/child_process.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/places.h"
#include "tools/installers/odbc/driver_registration.h"

namespace dravik::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class DriverInstaller : public testing::Test {
 protected:
  static TRunResult Run(std::vector<std::string> aArguments) {
    aArguments.insert(aArguments.begin(), BuildFolder() / "bin/dravik_odbc_install");
    return RunCommand({aArguments});
  }

  // As the driver manager's own tool reads it.
  static std::string Registration() {
    return RunCommand({{"odbcinst", "-q", "-d", "-n", kDriverTitle}}).FOutput;
  }

  TOdbcFiles FOdbc;
};

TEST_F(DriverInstaller, RegistersTheLibraryAsDriverAndSetUp) {
  EXPECT_THAT(Run({"-uninstall", "/INSTALL"}).FOutput, HasSubstr("Driver installed. Usage count: 1\n"));
  const std::string system = SystemDriverFolder() / BuiltDriver().filename();
  EXPECT_THAT(Registration(),
              AllOf(HasSubstr("Driver=" + system + "\n"), HasSubstr("Setup=" + system + "\n")));

  EXPECT_THAT(Run({"-Local", "-install"}).FOutput, HasSubstr("Driver installed. Usage count: 2\n"));
  const std::string local = canonical(BuildFolder() / "bin") / BuiltDriver().filename();
  EXPECT_THAT(Registration(), AllOf(HasSubstr("Driver=" + local + "\n"), HasSubstr("Setup=" + local + "\n")));
}

TEST_F(DriverInstaller, TheLastUninstallTakesOurDataSourcesAlong) {
  Run({"-install"});
  Run({"-install"});
  for (const auto& file : {FOdbc.UserFile(), FOdbc.SystemFile()}) {
    const std::string name = file.stem();
    ReplaceFile(
        file, "[Ours-" + name + "]\nDriver=" + kDriverTitle + "\n\n[Theirs-" + name + "]\nDriver=SQLite3\n");
  }
  EXPECT_EQ(Run({"-uninstall"}).FOutput, "Driver uninstalled. Usage count: 1\n");
  EXPECT_THAT(ReadFile(FOdbc.UserFile()), HasSubstr("[Ours"));

  EXPECT_EQ(Run({"-uninstall"}).FOutput, "Driver uninstalled. Usage count: 0\n");
  EXPECT_THAT(ReadFile(FOdbc.DriverFile()), Not(HasSubstr(kDriverTitle)));
  for (const auto& file : {FOdbc.UserFile(), FOdbc.SystemFile()}) {
    EXPECT_THAT(ReadFile(file), AllOf(HasSubstr("[Theirs"), Not(HasSubstr("[Ours"))));
  }
}

TEST_F(DriverInstaller, WithoutASwitchShowsItsUsage) {
  for (const char* argument : {"install", "-local"}) {
    EXPECT_EQ(Run({argument}).FOutput,
              "Usage: \r\n  -install: installs driver\r\n  -uninstall: uninstalls driver\n");
  }
  EXPECT_EQ(ReadFile(FOdbc.DriverFile()), "");
}

TEST_F(DriverInstaller, ReportsARegistrationThatCannotBeWritten) {
  const TRunResult result = RunCommand({{BuildFolder() / "bin/dravik_odbc_install", "-install"},
                                        {{"ODBCSYSINI", FOdbc.TempDir() / "missing"}}});
  EXPECT_EQ(result.FExitCode, 1);
  EXPECT_THAT(result.FOutput,
              AllOf(StartsWith("Exception: Cannot install the driver: "), HasSubstr("ODBC installer error")));
}

}  // namespace
}  // namespace dravik::test
