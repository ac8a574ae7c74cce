#include "desktop/query/repository/workspace.h"

namespace dravik {
namespace {

constexpr std::string_view kSnapshotsKey = "Snapshots";
constexpr std::pair<std::string_view, int TWorkspace::*> kRectangle[] = {
    {"WindowTop", &TWorkspace::FTop},
    {"WindowLeft", &TWorkspace::FLeft},
    {"WindowWidth", &TWorkspace::FWidth},
    {"WindowHeight", &TWorkspace::FHeight}};

std::string ColumnValueName(std::size_t aColumn) {
  return fmt::format("DBExplorerCol{}", aColumn + 1);
}

}  // namespace

TWorkspace LoadWorkspace(const std::filesystem::path& aFolder) {
  TSettingsKey root = TUserSettings(kMainKey, aFolder).Read();
  TWorkspace workspace;
  const int state = IntegerValue(root, "WindowState").value_or(wsMaximized);
  if (state == wsNormal || state == wsMinimized) workspace.FWindowState = static_cast<TWindowState>(state);
  for (const auto& [name, member] : kRectangle) workspace.*member = IntegerValue(root, name).value_or(0);
  workspace.FSplitPosition = FloatValue(root, "WindowSplitPosition").value_or(workspace.FSplitPosition);
  for (std::size_t column = 0; column < workspace.FExplorerColumns.size(); ++column) {
    workspace.FExplorerColumns[column] = IntegerValue(root, ColumnValueName(column));
  }

  const TSettingsKey& snapshots = root.OpenKey(kSnapshotsKey);
  for (const auto& [name, key] : snapshots.Keys()) workspace.FPages.push_back(ReadQueryParameter(name, key));
  workspace.FActiveTabId = IntegerValue(snapshots, "ActiveTab").value_or(0);
  return workspace;
}

void SaveWorkspace(const TWorkspace& aWorkspace, const std::filesystem::path& aFolder) {
  TUserSettings(kMainKey, aFolder).Update([&](TSettingsKey& root) {
    root.DeleteKey(kSnapshotsKey);
    TSettingsKey& snapshots = root.OpenKey(kSnapshotsKey);
    for (int position = 0; const TQXQueryParameter& page : aWorkspace.FPages) {
      SaveQueryParameter(snapshots.OpenKey(ItemKeyName(position++, page.FName)), page, 0);
    }
    SetNumber(snapshots, "ActiveTab", aWorkspace.FActiveTabId);

    SetNumber(root, "WindowState", static_cast<int>(aWorkspace.FWindowState));
    for (const auto& [name, member] : kRectangle) SetNumber(root, name, aWorkspace.*member);
    SetNumber(root, "WindowSplitPosition", aWorkspace.FSplitPosition);
    for (std::size_t column = 0; column < aWorkspace.FExplorerColumns.size(); ++column) {
      if (const auto width = aWorkspace.FExplorerColumns[column])
        SetNumber(root, ColumnValueName(column), *width);
    }
  });
}

}  // namespace dravik
