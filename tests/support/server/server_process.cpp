#include "tests/support/server/server_process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/support/places.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

// Of kAdminPassword, from "openssl passwd -6".
constexpr std::string_view kAdminHash =
    "$6$testsalt$c5rqmMRt5WWxhC8siqvq6zf3aS/.QEl7j1saYMAAsoLdHarsjtnTyzdAMdLOJxaUOHsMasnCJwWeEks4NgDgT1";

}  // namespace

TServerFolder::TServerFolder(std::string_view aSettings) : TServerFolder(aSettings, FreePort()) {}

TServerFolder::TServerFolder(std::string_view aSettings, int aPort)
    : TDataFolder(fmt::format("{}\nPort={}\nLogLevel=2\n", aSettings, aPort)), FPort(aPort) {
  Write("admins", fmt::format("{}:{}\n", kAdminName, kAdminHash));
}

TCommand TServerFolder::Command(std::string_view aProgram) const {
  return {{BuildFolder() / "bin" / aProgram}, {{"OSTREL_DATA_DIR", Path()}}};
}

TRestSettings TServerFolder::ClientSettings(std::string_view aSourceAddress) const {
  return {
      .FHost = "127.0.0.1", .FPort = std::to_string(FPort), .FSourceAddress = std::string(aSourceAddress)};
}

TRestSettings TServerFolder::AdminSettings() const {
  TRestSettings settings = ClientSettings();
  settings.FUserName = kAdminName;
  settings.FPassword = kAdminPassword;
  return settings;
}

TServerProcess::~TServerProcess() {
  try {
    if (FProcess) Stop();
  } catch (const std::exception& error) {
    std::fputs(error.what(), stderr);
    std::abort();
  }
}

void TServerProcess::Start() {
  FProcess.emplace(Command("qxconsole"));
  if (!FProcess->WaitForOutput("Background server is running.")) {
    const std::string output = FProcess->Output();
    Kill();
    throw Exception("The server did not start:\n{}", output);
  }
}

void TServerProcess::Stop() {
  if (Process().IsRunning()) FProcess->Signal(SIGTERM);
  const int exitCode = FProcess->Wait();
  const std::string output = FProcess->Output();
  FProcess.reset();
  if (exitCode != 0) throw Exception("The server ended with {}:\n{}", exitCode, output);
}

}  // namespace dravik::test
