#pragma once

#include <string_view>
#include <vector>

#include "samples/table.h"

namespace dravik::samples {

// Everything that has a STANDARD.SELECTION record, the program table "@RATES" included.
const std::vector<TApplication>& Applications();

const TApplication& Application(std::string_view aName);

}  // namespace dravik::samples
