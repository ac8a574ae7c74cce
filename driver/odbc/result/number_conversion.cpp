#include "driver/odbc/result/number_conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "driver/odbc/base/odbc_buffer.h"
#include "platform/ascii.h"

namespace dravik::driver {
namespace {

constexpr TOutcome kOutOfRange = "22003";
constexpr TOutcome kNotANumber = "22018";
constexpr TOutcome kFractionDropped = "01S07";

std::string_view WithoutPadding(std::string_view aText) {
  aText = Trim(aText);
  return aText.starts_with('+') ? aText.substr(1) : aText;
}

template <typename TNumber>
TOutcome Parse(std::string_view aText, TNumber& aValue) {
  const char* end = aText.data() + aText.size();
  const auto [stop, error] = std::from_chars(aText.data(), end, aValue);
  if (stop != end || error == std::errc::invalid_argument) return kNotANumber;
  return error == std::errc() ? TOutcome() : kOutOfRange;
}

// The slow way, for a text with padding, a point, an exponent or a sign that the type lacks.
template <typename TInteger>
TOutcome ParseDecimal(std::string_view aText, TInteger& aValue) {
  double number = 0;
  if (const TOutcome outcome = Parse(aText, number); !outcome.empty()) return outcome;
  if (std::isnan(number)) return kNotANumber;

  // A double has too few digits for a 64-bit integer, so the digits are taken as written where they can be.
  if (aText.find_first_of("eE") == aText.npos) {
    const std::size_t point = std::min(aText.find('.'), aText.size());
    const TOutcome whole = Parse(aText.substr(0, point), aValue);
    if (whole.empty() && aText.find_first_not_of(".0", point) != aText.npos) return kFractionDropped;
    if (whole != kNotANumber) return whole;
  }
  const double whole = std::trunc(number);
  const double limit = std::ldexp(1.0, std::numeric_limits<TInteger>::digits);
  if (whole >= limit || whole < static_cast<double>(std::numeric_limits<TInteger>::min())) return kOutOfRange;
  aValue = static_cast<TInteger>(whole);
  return whole == number ? TOutcome() : kFractionDropped;
}

template <typename TInteger, TInteger kMost = std::numeric_limits<TInteger>::max()>
TOutcome ToInteger(std::string_view aText, SQLPOINTER aTarget) {
  TInteger value = 0;
  TOutcome outcome = Parse(aText, value);
  if (outcome == kNotANumber) outcome = ParseDecimal(WithoutPadding(aText), value);
  if (!outcome.empty() && outcome != kFractionDropped) return outcome;
  if (value > kMost) return kOutOfRange;
  StoreAs<TInteger>(aTarget, value);
  return outcome;
}

template <typename TFloat>
TOutcome ToFloat(std::string_view aText, SQLPOINTER aTarget) {
  aText = WithoutPadding(aText);
  TFloat value = 0;
  if (const TOutcome outcome = Parse(aText, value); !outcome.empty()) return outcome;
  // Rounding is what a float is for, but an account number that comes out as its neighbour is wrong.
  if (std::int64_t integer = 0;
      aText.size() > std::numeric_limits<TFloat>::digits10 && Parse(aText, integer).empty()) {
    if (static_cast<long double>(value) != static_cast<long double>(integer)) return kOutOfRange;
  }
  StoreAs<TFloat>(aTarget, value);
  return {};
}

template <typename TInteger>
constexpr TNumberType Integer(SQLSMALLINT aCType) {
  return {aCType, sizeof(TInteger), ToInteger<TInteger>};
}

constexpr TNumberType kNumberTypes[] = {
    Integer<std::int32_t>(SQL_C_SLONG),           Integer<std::int32_t>(SQL_C_LONG),
    Integer<std::int64_t>(SQL_C_SBIGINT),         {SQL_C_DOUBLE, sizeof(double), ToFloat<double>},
    {SQL_C_FLOAT, sizeof(float), ToFloat<float>}, Integer<std::uint32_t>(SQL_C_ULONG),
    Integer<std::uint64_t>(SQL_C_UBIGINT),        Integer<std::int16_t>(SQL_C_SSHORT),
    Integer<std::int16_t>(SQL_C_SHORT),           Integer<std::uint16_t>(SQL_C_USHORT),
    Integer<std::int8_t>(SQL_C_STINYINT),         Integer<std::int8_t>(SQL_C_TINYINT),
    Integer<std::uint8_t>(SQL_C_UTINYINT),        {SQL_C_BIT, 1, ToInteger<std::uint8_t, 1>},
};

}  // namespace

const TNumberType* TNumberType::Find(SQLSMALLINT aCType) {
  const auto* found = std::ranges::find(kNumberTypes, aCType, &TNumberType::FCType);
  return found == std::end(kNumberTypes) ? nullptr : found;
}

}  // namespace dravik::driver
