#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace dravik::test {

// The "coreclient.jar" of this build; its scripts and settings lie beside it.
std::filesystem::path BuiltJar();

struct TComponentOptions {
  std::vector<std::string> FSettings;  // "name=value", as in "coreclient.properties"
  // The default starts fast and stays small; a benchmark wants Java's own.
  std::vector<std::string> FJavaOptions = {"-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC", "-Xmx256m"};
};

// The component, serving an account folder on a free loopback port. It runs "coreclient.jar" of that folder,
// which is copied there when it is missing. Like any TChildProcess it dies with the thread that started it.
class TComponent {
 public:
  // Returns when the component accepts connections.
  explicit TComponent(std::filesystem::path aAccount, TComponentOptions aOptions = {});

  int Port() const { return FPort; }
  // As a data source names it: "127.0.0.1:<port>".
  std::string Host() const;

  void Stop();
  // Again, on the same port.
  void Start();

 private:
  const std::filesystem::path FAccount;
  const TComponentOptions FOptions;
  const int FPort;
  std::optional<TChildProcess> FProcess;
};

}  // namespace dravik::test
