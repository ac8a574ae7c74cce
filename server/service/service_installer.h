#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace dravik {

// Puts the service into systemd and takes it out again. Failures raise.
struct TServiceInstaller {
  // Replaces an older installation, creates the service's account when there is none, gives it the data
  // folder and returns when the service is running.
  void Install() const;
  // Leaves the account and the data folder.
  void Uninstall() const;

  std::filesystem::path FUnitFolder;
  std::filesystem::path FProgram;
  std::filesystem::path FConfigFolder;
  // Longer than systemd itself waits before it kills a service.
  std::chrono::milliseconds FStopLimit = std::chrono::seconds(100);
};

// $OSTREL_UNIT_DIR, else /etc/systemd/system.
std::filesystem::path GetUnitFolder();

}  // namespace dravik
