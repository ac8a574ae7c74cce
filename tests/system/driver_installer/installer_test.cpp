#include <gmock/gmock.h>

#include "platform/files.h"
#include "tests/support/child_process.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/places.h"
#include "tests/support/temp_folder.h"
#include "tools/installers/odbc/driver_registration.h"

namespace dravik::test {
namespace {

using testing::FieldsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The installer beside a copy of the driver, as an installation holds them.
class DriverInstaller : public testing::Test {
 protected:
  DriverInstaller() {
    for (const auto& file : {BuildFolder() / "bin/dravik_odbc_install", BuiltDriver()}) {
      copy_file(file, FLocal / file.filename());
    }
  }

  TRunResult Run(std::vector<std::string> aArguments) const {
    aArguments.insert(aArguments.begin(), FLocal / "dravik_odbc_install");
    return RunCommand({aArguments});
  }

  // As the driver manager's own tool reads it.
  static std::string Registration() {
    return RunCommand({{"odbcinst", "-q", "-d", "-n", kDriverTitle}}).FOutput;
  }

  TOdbcFiles FOdbc;
  TTempFolder FLocal;
};

TEST_F(DriverInstaller, RegistersTheLibraryAsDriverAndSetUp) {
  EXPECT_THAT(Run({"-Local", "-uninstall", "/INSTALL"}).FOutput,
              HasSubstr("Driver installed. Usage count: 1\n"));
  const std::string local = canonical(FLocal.Path()) / BuiltDriver().filename();
  EXPECT_THAT(Registration(), AllOf(HasSubstr("Driver=" + local + "\n"), HasSubstr("Setup=" + local + "\n")));
  EXPECT_THAT(Run({"-install", "-local"}).FOutput, HasSubstr("Driver installed. Usage count: 2\n"));
}

// The driver manager would take it, and every application would fail to load it later.
TEST_F(DriverInstaller, RefusesALibraryThatIsNotThere) {
  const std::filesystem::path system = SystemDriverFolder() / BuiltDriver().filename();
  ASSERT_FALSE(exists(system)) << "this test needs a machine without the driver in " << system;
  remove(FLocal / BuiltDriver().filename());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-install"}, {"-install", "-local"}}) {
    const std::filesystem::path library = arguments.size() == 1 ? system : FLocal / BuiltDriver().filename();
    EXPECT_THAT(Run(arguments), FieldsAre(1, "Exception: Cannot install the driver: " + library.string() +
                                                 " does not exist.\n"));
  }
  EXPECT_EQ(ReadFile(FOdbc.DriverFile()), "");
}

TEST_F(DriverInstaller, TheLastUninstallTakesOurDataSourcesAlong) {
  Run({"-install", "-local"});
  Run({"-install", "-local"});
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
  const TRunResult result = RunCommand({{FLocal / "dravik_odbc_install", "-install", "-local"},
                                        {{"ODBCSYSINI", FOdbc.TempDir() / "missing"}}});
  EXPECT_EQ(result.FExitCode, 1);
  EXPECT_THAT(result.FOutput,
              AllOf(StartsWith("Exception: Cannot install the driver: "), HasSubstr("ODBC installer error")));
}

}  // namespace
}  // namespace dravik::test
