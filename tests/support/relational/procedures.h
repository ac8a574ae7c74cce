#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite.h"

namespace dravik::test {

// Runs qx_select or qx_prepare as docs/settings.md describes them. aCall is the name and the arguments.
void CallProcedure(const std::vector<std::string>& aCall, TSqliteDatabase& aDatabase);

std::string Gzip(std::string_view aBytes);

}  // namespace dravik::test
