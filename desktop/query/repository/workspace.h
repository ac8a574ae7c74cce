#pragma once

#include <array>
#include <optional>
#include <vector>

#include "desktop/query/repository/query_keys.h"

namespace dravik {

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The window and its open pages, as they are kept from one run of the program to the next.
struct TWorkspace {
  TWindowState FWindowState = wsMaximized;
  int FTop = 0;  // these four in the normal state
  int FLeft = 0;
  int FWidth = 0;
  int FHeight = 0;
  double FSplitPosition = 0.33;
  std::array<std::optional<int>, 3> FExplorerColumns;
  std::vector<TQXQueryParameter> FPages;
  int FActiveTabId = 0;

  bool operator==(const TWorkspace&) const = default;
};

TWorkspace LoadWorkspace(const std::filesystem::path& aFolder = UserSettingsFolder());
// The old snapshots go only as the new ones arrive, in one write.
void SaveWorkspace(const TWorkspace& aWorkspace, const std::filesystem::path& aFolder = UserSettingsFolder());

}  // namespace dravik
