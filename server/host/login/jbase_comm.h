#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/host/login/shell_connection.h"

namespace dravik {

struct ECompileException : Exception {
  using Exception::Exception;
};

// Runs commands and installs jBASE BASIC programs on a T24 host, each call in a login of its own.
// For one thread at a time.
class TjBASEComm {
 public:
  // The SSH keys of known hosts are "known_hosts" in that data folder.
  explicit TjBASEComm(const std::filesystem::path& aConfigFolder)
      : FKnownHosts(aConfigFolder / "known_hosts") {}

  std::unique_ptr<TShellConnection> New(const TParamList& aParams) const;

  // Runs a program or script with its arguments and gives its output. With aBackground the login stays open,
  // and the command runs on, for as long as this object lives.
  std::string Execute(const TParamList& aParams, const std::vector<std::string>& aCommand, bool aBackground);

  // Types the source, compiles and catalogues it. Raises ECompileException.
  void InstallJBC(const TParamList& aParams, const std::string& aFileName,
                  const std::vector<std::string>& aSource, bool aDeleteAfter) const;

 private:
  const std::filesystem::path FKnownHosts;
  std::jthread FKeepAlive;  // owns the login of a background command
};

}  // namespace dravik
