#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// From the texts of a T24 record to the values of a result file. Nothing here allocates. Where there is no
// value, the file gets NULL.
namespace dravik {

// The first aCount characters, never half of one.
std::string_view FirstCharacters(std::string_view aText, std::size_t aCount);

// Control characters and blanks, an optional sign with blanks behind it, then digits only, within 64 bits.
std::optional<std::int64_t> TextToInteger(std::string_view aText);

// Blanks, an optional sign, digits with an optional point, an optional exponent.
std::optional<double> TextToFloat(std::string_view aText);

using TDateTimeBuffer = std::array<char, sizeof "YYYY-MM-DDTHH:NN:SS" - 1>;

// YYYYMMDD, YYMMDDHHNN (in the years from 2000) or YYYYMMDDHHNN as ISO 8601 text in aBuffer: the date alone
// unless aWithTime is set and the time is not midnight. An impossible date or time is logged.
std::optional<std::string_view> T24TextToDateTime(std::string_view aText, bool aWithTime,
                                                  TDateTimeBuffer& aBuffer);

}  // namespace dravik
