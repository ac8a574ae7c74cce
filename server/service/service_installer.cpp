#include "server/service/service_installer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/subprocess.h"
#include "server/service/service_control.h"
#include "server/service/service_identity.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kUnitMode = 0644;

// The account may open a port below 1024, and gains no other right over what it has.
constexpr std::string_view kUnit = R"([Unit]
Description={displayName}
X-Description={description}
After=network-online.target
Wants=network-online.target

[Service]
Type=notify
ExecStart="{program}"
Environment="OSTREL_DATA_DIR={folder}"
User={account}
Restart=on-failure
RestartSec=5
NoNewPrivileges=yes
AmbientCapabilities=CAP_NET_BIND_SERVICE
CapabilityBoundingSet=CAP_NET_BIND_SERVICE
LimitNOFILE=65536

[Install]
WantedBy=multi-user.target
)";

// For use between double quotes.
std::string UnitPath(const fs::path& aPath) {
  const std::string text = aPath;
  const auto isUnfit = [](unsigned char c) {
    return c < ' ' || c == '"' || c == '\'' || c == '\\' || c == '$';
  };
  if (std::ranges::any_of(text, isUnfit)) {
    throw EServiceError("The path \"{}\" has a character that a unit file cannot hold.", text);
  }
  return ReplaceAll(text, "%", "%%");
}

void Run(std::vector<std::string> aArguments) {
  const std::string program = aArguments.front();
  const TProcessResult result = RunProcess(std::move(aArguments));
  if (result.FExitCode != 0) {
    throw EServiceError("\"{}\" failed: {}", program, ReplaceAll(Trim(result.FOutput), "\n", " "));
  }
}

void PrepareAccount(const fs::path& aConfigFolder) {
  const std::string account(kServiceAccount);
  if (RunProcess({"getent", "passwd", account}).FExitCode != 0) {
    Run({"useradd", "--system", "--user-group", "--no-create-home", "--home-dir", aConfigFolder, "--shell",
         "/usr/sbin/nologin", account});
  }
  Run({"chown", "--recursive", "--no-dereference", account + ":", aConfigFolder});
}

// Whether there was one.
bool UninstallIfInstalled(const fs::path& aUnitFile) {
  if (!fs::exists(aUnitFile)) return false;
  SetServiceEnabled(false);
  fs::remove(aUnitFile);
  ReloadUnits();
  return true;
}

}  // namespace

void TServiceInstaller::Install() const {
  // Before anything is changed; it also keeps a mistyped folder from being given away.
  if (!fs::exists(FConfigFolder / "config.ini")) {
    throw EServiceError("Create {} first: the service cannot start without it.",
                        (FConfigFolder / "config.ini").string());
  }
  const fs::path folder = fs::canonical(FConfigFolder);
  const std::string unit =
      fmt::format(kUnit, fmt::arg("displayName", kServiceDisplayName),
                  fmt::arg("description", kServiceDescription), fmt::arg("program", UnitPath(FProgram)),
                  fmt::arg("folder", UnitPath(folder)), fmt::arg("account", kServiceAccount));

  StopServiceIfRunning(FStopLimit);
  UninstallIfInstalled(FUnitFolder / UnitName());
  PrepareAccount(folder);
  ReplaceFile(FUnitFolder / UnitName(), unit, kUnitMode);
  ReloadUnits();
  SetServiceEnabled(true);
  StartService();
}

void TServiceInstaller::Uninstall() const {
  StopServiceIfRunning(FStopLimit);
  if (!UninstallIfInstalled(FUnitFolder / UnitName())) throw EServiceError("The service is not installed.");
}

fs::path GetUnitFolder() {
  const char* folder = std::getenv("OSTREL_UNIT_DIR");
  return folder && *folder ? folder : "/etc/systemd/system";
}

}  // namespace dravik
