#pragma once

#include <string>

#include "platform/error.h"

namespace dravik::test {

// "Class: message" of what aAction raises, or "no error".
template <typename TAction>
std::string ErrorOf(TAction&& aAction) {
  try {
    aAction();
  } catch (const std::exception& error) {
    return DescribeError(error);
  }
  return "no error";
}

}  // namespace dravik::test
