#pragma once

#include <filesystem>
#include <stop_token>

#include "desktop/query/data/result_view.h"

namespace dravik {

// Writes the rows, as they are sorted and filtered, to a workbook with a frozen title row and a filter.
// No value is changed on the way: a text never becomes a formula, and a number with more digits than a
// spreadsheet holds becomes a text. What a sheet has no room for raises, as does a stop request.
void ExportToExcel(const TResultView& aRows, const std::filesystem::path& aFile,
                   const std::stop_token& aStop = {});

}  // namespace dravik
