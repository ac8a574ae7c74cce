#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

// The options of connections and commands, with the names under which they are stored and shown.
namespace dravik {

enum TCursorLocation { clUseServer, clUseClient };
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };

enum TIsolationLevel {
  ilUnspecified,
  ilChaos,
  ilReadUncommitted,
  ilBrowse,
  ilCursorStability,
  ilReadCommitted,
  ilRepeatableRead,
  ilSerializable,
  ilIsolated
};
inline constexpr auto kIsolationLevelNames =
    std::to_array<std::string_view>({"Unspecified", "Chaos", "ReadUncommitted", "Browse", "CursorStability",
                                     "ReadCommitted", "RepeatableRead", "Serializable", "Isolated"});

enum TConnectMode {
  cmUnknown,
  cmRead,
  cmWrite,
  cmReadWrite,
  cmShareDenyRead,
  cmShareDenyWrite,
  cmShareExclusive,
  cmShareDenyNone
};
inline constexpr auto kConnectModeNames =
    std::to_array<std::string_view>({"Unknown", "Read", "Write", "ReadWrite", "ShareDenyRead",
                                     "ShareDenyWrite", "ShareExclusive", "ShareDenyNone"});

// The member that stands where aName, exactly so written, stands among aNames; else aDefault.
template <typename TEnum, std::size_t kCount>
TEnum MemberOfName(std::string_view aName, const std::array<std::string_view, kCount>& aNames,
                   TEnum aDefault) {
  const auto found = std::ranges::find(aNames, aName);
  return found == aNames.end() ? aDefault : static_cast<TEnum>(found - aNames.begin());
}

struct TConnectOptions {
  std::string FConnectionString;
  TIsolationLevel FIsolationLevel = ilUnspecified;
  TConnectMode FConnectMode = cmUnknown;

  bool operator==(const TConnectOptions&) const = default;
};

struct TCommandOptions {
  int FCommandTimeout = 0;  // seconds; 0 is no limit
  int FMaximumRecords = 0;  // 0 is no limit
  int FCacheSize = 1;       // the rows that a server-side cursor fetches at a time
  TCursorLocation FCursorLocation = clUseClient;
  TCursorType FCursorType = ctUnspecified;

  bool operator==(const TCommandOptions&) const = default;
};

}  // namespace dravik
