#include <gmock/gmock.h>

#include <cstdlib>

#include "platform/ascii.h"
#include "server/service/service_installer.h"
#include "tests/support/error_of.h"
#include "tests/support/server/server_process.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Stands in for each of the system's programs. It keeps its state, and what it was told to change, beside
// itself.
constexpr std::string_view kStandIn = R"sh(#!/bin/sh
here=${0%/*} call="${0##*/} $*"
case $call in
  "systemctl show"*) /bin/cat "$here/state"; exit ;;
  getent*) [ -e "$here/account" ]; exit ;;
esac
echo "$call" >>"$here/calls"
case $call in
  useradd*) : >"$here/account" ;;
  "systemctl stop"*) [ -e "$here/stuck" ] || echo ActiveState=inactive >"$here/state" ;;
  "systemctl start"*)
    if [ -e "$here/refusal" ]; then /bin/cat "$here/refusal"; exit 1; fi
    echo ActiveState=active >"$here/state" ;;
esac
)sh";

class Installing : public Test {
 protected:
  Installing() {
    for (const char* name : {"systemctl", "getent", "useradd", "chown"}) {
      permissions(FSystem.Write(name, kStandIn), fs::perms::owner_all);
    }
    FSystem.Write("state", "ActiveState=inactive\n");
  }

  // The search path holds the stand-ins alone, so the machine's own programs cannot be reached.
  TRunResult Service(const std::string& aSwitch) {
    FSystem.Write("calls", "");
    TCommand command = FData.Command("qxservice");
    command.FArguments.push_back(aSwitch);
    command.FEnvironment.insert({{"PATH", FSystem.Path()}, {"OSTREL_UNIT_DIR", FUnits.Path()}});
    return RunCommand(command);
  }

  std::vector<std::string> Calls() {
    const std::string text = ReadFile(FSystem / "calls");
    const auto lines = Split(Trim(text), '\n');
    return {lines.begin(), lines.end()};
  }

  TServerFolder FData;
  TTempFolder FSystem;
  TTempFolder FUnits;
};

TEST_F(Installing, InstallsReplacesAndRemovesAValidUnit) {
  const std::string giveFolder =
      "chown --recursive --no-dereference dravik: " + canonical(FData.Path()).string();
  ASSERT_THAT(Service("-install"), FieldsAre(0, _));
  EXPECT_THAT(Calls(),
              ElementsAre(MatchesRegex("useradd --system .* dravik"), giveFolder, "systemctl daemon-reload",
                          "systemctl enable Dravik.service", "systemctl start Dravik.service"));
  EXPECT_THAT(
      ReadFile(FUnits / "Dravik.service"),
      AllOf(HasSubstr("\nDescription=Ostrel Dravik Service\n"),
            HasSubstr("=This application server provides access to Temenos T24 financial data.\n"),
            HasSubstr("\nType=notify\n"), HasSubstr("\nUser=dravik\n"), HasSubstr("\nRestart=on-failure\n"),
            HasSubstr(
                "\nAmbientCapabilities=CAP_NET_BIND_SERVICE\nCapabilityBoundingSet=CAP_NET_BIND_SERVICE\n"),
            HasSubstr("OSTREL_DATA_DIR=" + canonical(FData.Path()).string())));
  EXPECT_THAT(RunCommand({{"systemd-analyze", "verify", FUnits / "Dravik.service"}}),
              FieldsAre(0, Not(HasSubstr("Dravik"))));

  EXPECT_THAT(Service("/INSTALL"), FieldsAre(0, _));
  EXPECT_THAT(Calls(),
              ElementsAre("systemctl stop --no-block Dravik.service", "systemctl disable Dravik.service",
                          "systemctl daemon-reload", giveFolder, "systemctl daemon-reload",
                          "systemctl enable Dravik.service", "systemctl start Dravik.service"));

  EXPECT_THAT(Service("-Uninstall"), FieldsAre(0, _));
  EXPECT_THAT(Calls(), ElementsAre("systemctl stop --no-block Dravik.service",
                                   "systemctl disable Dravik.service", "systemctl daemon-reload"));
  EXPECT_THAT(FileNames(FUnits.Path()), IsEmpty());
  EXPECT_THAT(Service("-uninstall"), FieldsAre(1, HasSubstr("not installed")));
}

TEST_F(Installing, NamesTheCauseOfAFailedStart) {
  const std::vector<std::array<std::string, 3>> cases{
      {"Job failed.", "ExecMainStatus=203", "The service binary file could not be found."},
      {"Job failed.", "ExecMainStatus=217", "The service could not be logged on."},
      {"Unit Dravik.service not found.", "LoadState=not-found", "Error: OpenService"},
      {"Failed to start Dravik.service: Access denied", "", "not opened with SERVICE_START access."},
      {"Job failed.\nSee the journal.", "ExecMainStatus=1",
       "Error: StartService (Job failed. See the journal.)"},
  };
  for (const auto& [refusal, property, message] : cases) {
    FSystem.Write("refusal", refusal);
    FSystem.Write("state", "ActiveState=failed\n" + property);
    EXPECT_THAT(Service("-install"), FieldsAre(1, HasSubstr(message)));
  }
}

TEST_F(Installing, ChangesNothingWithoutAManagerOrAConfiguration) {
  FSystem.Write("state", "Running in chroot, ignoring command 'show'");
  EXPECT_THAT(Service("-install"), FieldsAre(1, HasSubstr("Failed QueryServiceStatus (Running in chroot")));
  fs::remove(FSystem / "systemctl");
  EXPECT_THAT(Service("-install"), FieldsAre(1, HasSubstr("Unable to get handle to Service manager")));
  EXPECT_THAT(Calls(), IsEmpty());
  fs::remove(FData / "config.ini");
  EXPECT_THAT(Service("-install"), FieldsAre(1, HasSubstr("config.ini first")));
  EXPECT_THAT(Service("-instal"), FieldsAre(1, HasSubstr("Usage")));
  EXPECT_THAT(FileNames(FUnits.Path()), IsEmpty());
}

TEST_F(Installing, GivesUpOnAServiceThatDoesNotStop) {
  FSystem.Write("stuck", "");
  FSystem.Write("state", "Type=notify\nActiveState=deactivating\n");
  const TServiceInstaller installer{FUnits.Path(), "/bin/true", FData.Path(), std::chrono::milliseconds(1)};
  const std::string path = std::getenv("PATH");
  setenv("PATH", FSystem.Path().c_str(), 1);
  EXPECT_THAT(ErrorOf([&] { installer.Install(); }),
              HasSubstr("- Status of Service -> [Svc Type: notify] [Curr State: deactivating]"));
  setenv("PATH", path.c_str(), 1);
  EXPECT_THAT(FileNames(FUnits.Path()), IsEmpty());
}

}  // namespace
}  // namespace dravik::test
