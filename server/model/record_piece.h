#pragma once

#include <cstdint>
#include <string_view>

namespace dravik {

// What a record parser finds: one sub-value's text and its place, counted from 0.
struct TRecordPiece {
  std::uint32_t FField;
  std::uint32_t FValue;
  std::uint32_t FSubValue;
  std::string_view FText;
};

}  // namespace dravik
