#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/http/rest_client.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

// The one administrator of a test's server.
constexpr std::string_view kAdminName = "root";
constexpr std::string_view kAdminPassword = "correct:hörse";

// Requests from this address count as remote.
constexpr std::string_view kRemoteAddress = "127.0.0.2";

// A data folder for a server on a free port, with the administrator. aSettings are lines of "config.ini";
// they win over the port and over "LogLevel=2".
class TServerFolder : public TDataFolder {
 public:
  explicit TServerFolder(std::string_view aSettings = "");

  int Port() const { return FPort; }
  // One of our programs, with this data folder.
  TCommand Command(std::string_view aProgram) const;
  // For a TRestClient: without credentials, and with the administrator's.
  TRestSettings ClientSettings(std::string_view aSourceAddress = "") const;
  TRestSettings AdminSettings() const;

 private:
  TServerFolder(std::string_view aSettings, int aPort);

  const int FPort;
};

// The real "qxconsole" in a TServerFolder. Like any TChildProcess it dies with the thread that started it.
class TServerProcess : public TServerFolder {
 public:
  using TServerFolder::TServerFolder;
  // Stops the server. A failure, such as a sanitizer's finding, ends the test's process.
  ~TServerProcess();

  // Returns when it serves; again on the same port after Stop.
  void Start();
  // As an operator would; raises, with the output, unless it exits with 0.
  void Stop();
  // As a power cut would.
  void Kill() { FProcess.reset(); }

  // Its output holds the log.
  TChildProcess& Process() { return FProcess.value(); }

 private:
  std::optional<TChildProcess> FProcess;
};

}  // namespace dravik::test
