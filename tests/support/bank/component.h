#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/host/wire/request.h"
#include "tests/support/child_process.h"

namespace dravik::test {

// The "coreclient.jar" of this build; its scripts and settings lie beside it.
std::filesystem::path BuiltJar();

struct TComponentOptions {
  // "name=value", as in "coreclient.properties". They win over "allow=127.0.0.1", with which it serves the
  // test as one that was started by hand serves the server that its settings name.
  std::vector<std::string> FSettings;
  // The default starts fast and stays small; a benchmark wants Java's own.
  std::vector<std::string> FJavaOptions = {"-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC", "-Xmx256m"};
  std::map<std::string, std::string> FEnvironment;
};

// The component, serving an account folder on a free loopback port. It runs "coreclient.jar" of that folder,
// which is copied there when it is missing. Like any TChildProcess it dies with the thread that started it.
class TComponent {
 public:
  // Returns when the component accepts connections.
  explicit TComponent(std::filesystem::path aAccount, TComponentOptions aOptions = {});

  pid_t ProcessId() const { return FProcess->Id(); }
  int Port() const { return FPort; }
  // As a data source names it: "127.0.0.1:<port>".
  std::string Host() const;
  // What it printed for the server that started it; new at each start.
  const std::string& Key() const { return FKey; }

  // The data of its reply; its errors are raised. Safe to call from any thread.
  std::string Ask(const TRequest& aRequest) const { return Send(aRequest.Line()); }
  std::string Send(std::string_view aBytes) const;

  void Stop();
  // Again, on the same port.
  void Start();

 private:
  const std::filesystem::path FAccount;
  const TComponentOptions FOptions;
  const int FPort;
  std::optional<TChildProcess> FProcess;
  std::string FKey;
};

}  // namespace dravik::test
