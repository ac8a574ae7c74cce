#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/error.h"

namespace dravik::test {

// Expects aFunction to make the second text of each case out of the first. What it raises counts as the
// result "Class: message".
inline void ExpectTexts(const std::function<std::string(const std::string&)>& aFunction,
                        std::initializer_list<std::pair<std::string, std::string>> aCases) {
  for (const auto& [input, expected] : aCases) {
    std::string result;
    try {
      result = aFunction(input);
    } catch (const Exception& error) {
      result = DescribeError(error);
    }
    EXPECT_EQ(result, expected) << "for: " << input;
  }
}

}  // namespace dravik::test
