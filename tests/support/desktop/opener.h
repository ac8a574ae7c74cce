#pragma once

#include <QByteArray>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace dravik::test {

// Stands first on the search path as the desktop's opener, xdg-open, while it lives. It moves each file that
// it is asked to open into a folder of its own; or, given a failure, prints it and ends with exit code 3, as
// xdg-open does when it knows no way to open a file. With no opener at all, nothing on the path is one.
class TOpenerStandIn {
 public:
  enum TKind { okOpens, okFails, okMissing };

  explicit TOpenerStandIn(TKind aKind = okOpens);
  TOpenerStandIn(const TOpenerStandIn&) = delete;
  TOpenerStandIn& operator=(const TOpenerStandIn&) = delete;
  ~TOpenerStandIn();

  // The files it has taken, sorted by name.
  std::vector<std::filesystem::path> Opened() const;

 private:
  TTempFolder FFolder;
  QByteArray FPath;
};

}  // namespace dravik::test
