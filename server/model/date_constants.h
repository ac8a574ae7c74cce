#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/model/t24_fields.h"

// A record holds a date as 20240628 and a result shows it as 2024-06-28. Compared with the other form, either
// would quietly select the wrong rows.
namespace dravik {

// How a constant meets a date column.
enum TDateUse {
  duCompared,  // compared with the column itself, or one of its IN values or BETWEEN bounds
  duPattern,   // the LIKE pattern of the column itself
  duInside,    // it, or the column, stands inside a further expression
};

// Gives the text to stand for a constant, or nothing to leave it.
using TDateConvertor = std::function<std::optional<std::string>(const TT24Field& aColumn,
                                                                const std::string& aConstant, TDateUse aUse)>;

// The statement with aConvert applied to each constant that meets a date column of aFields in a comparison,
// IN, BETWEEN or LIKE.
std::string ConvertDateConstants(std::string_view aSQL, const TT24Fields& aFields,
                                 const TDateConvertor& aConvert);

// For a back end: '2024-06-28' becomes '20240628', and the pattern '2024-06%' becomes '202406%'. Where that
// cannot be made right (a time, a pattern that does not begin or end where a date does, a date inside an
// expression) this raises EParserError, since a date in the other form would quietly match nothing.
std::string WithStoredDates(std::string_view aSQL, const TT24Fields& aFields);

}  // namespace dravik
