#include "server/host/login/jbase_comm.h"

#include "platform/thread.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

constexpr std::chrono::milliseconds kKeepAliveInterval{60000};

void CompileAndCatalog(TShellConnection& aShell, const std::string& aFileName) {
  const std::string name = QuotedWord(aShell.Platform(), aFileName);
  std::string output = aShell.ExecuteCommand("BASIC . " + name);
  if (output.find(aFileName + " compiled successfully") == std::string::npos) {
    throw ECompileException("Failed to compile {}: {}", aFileName, output);
  }
  output = aShell.ExecuteCommand("CATALOG . " + name);
  if (output.find(aFileName + " cataloged successfully") == std::string::npos) {
    throw ECompileException("Failed to catalog {}: {}", aFileName, output);
  }
  // The compiled object. To the jshell a "$" is a letter of the name.
  aShell.ExecuteCommand("DELETE . $" + name);
}

}  // namespace

std::unique_ptr<TShellConnection> TjBASEComm::New(const TParamList& aParams) const {
  return std::make_unique<TShellConnection>(aParams, FKnownHosts);
}

std::string TjBASEComm::Execute(const TParamList& aParams, const std::vector<std::string>& aCommand,
                                bool aBackground) {
  std::shared_ptr<TShellConnection> shell = New(aParams);
  std::string output = shell->ExecuteCommand(ScriptCommandLine(shell->Platform(), aCommand));
  if (aBackground) {
    FKeepAlive = StartThread("KeepAlive", [shell = std::move(shell)](const std::stop_token& stop) {
      try {
        shell->KeepAlive(kKeepAliveInterval, stop);
      } catch (const std::exception& error) {
        Logger().Log(llDebug, "The login to the T24 host has ended. {}", DescribeError(error));
      }
    });
  }
  return output;
}

void TjBASEComm::InstallJBC(const TParamList& aParams, const std::string& aFileName,
                            const std::vector<std::string>& aSource, bool aDeleteAfter) const {
  const auto shell = New(aParams);
  const auto deleteSource = [&] {
    if (aDeleteAfter) shell->ExecuteCommand(CommandLine(shell->Platform(), {"DELETE", ".", aFileName}));
  };
  shell->SaveTextFile(aFileName, aSource);
  try {
    CompileAndCatalog(*shell, aFileName);
  } catch (const ECompileException&) {
    deleteSource();
    throw;
  }
  deleteSource();
}

}  // namespace dravik
