#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/model/t24_fields.h"

// A record holds a date as 20240628 and a result shows it as 2024-06-28. Compared with the other form, either
// would quietly select the wrong rows.
namespace dravik {

// Gives the text to stand for a constant, or nothing to leave it.
using TDateConvertor =
    std::function<std::optional<std::string>(const TT24Field& aColumn, const std::string& aConstant)>;

// The statement with aConvert applied to each constant that is compared with a date column of aFields.
std::string ConvertDateConstants(std::string_view aSQL, const TT24Fields& aFields,
                                 const TDateConvertor& aConvert);

// For a back end: '2024-06-28' becomes '20240628'. Where a time is involved this raises EParserError instead,
// since records hold times in several forms.
std::string WithStoredDates(std::string_view aSQL, const TT24Fields& aFields);

}  // namespace dravik
