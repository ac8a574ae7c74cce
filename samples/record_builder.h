#pragma once

#include <string>
#include <vector>

#include "platform/ascii.h"
#include "samples/table.h"

namespace dravik::samples {

inline std::string JoinValues(const std::vector<std::string>& aValues) {
  return Join(aValues, {&kValueMark, 1});
}

inline std::string JoinSubValues(const std::vector<std::string>& aSubValues) {
  return Join(aSubValues, {&kSubValueMark, 1});
}

inline TRecord MakeRecord(std::string aId, const std::vector<std::string>& aFields) {
  return {std::move(aId), Join(aFields, {&kFieldMark, 1})};
}

}  // namespace dravik::samples
