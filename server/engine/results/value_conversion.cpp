#include "server/engine/results/value_conversion.h"

#include <charconv>
#include <chrono>
#include <limits>

#include "platform/ascii.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

bool IsContinuationByte(char aByte) {
  return (static_cast<unsigned char>(aByte) & 0xC0) == 0x80;
}

void SkipBlanks(std::string_view& aText) {
  while (aText.starts_with(' ')) aText.remove_prefix(1);
}

// Whether the sign that was taken off is a minus.
bool TakeSign(std::string_view& aText) {
  const bool isNegative = aText.starts_with('-');
  if (isNegative || aText.starts_with('+')) aText.remove_prefix(1);
  return isNegative;
}

template <typename TNumber>
std::optional<TNumber> WholeTextAs(std::string_view aText) {
  TNumber number{};
  const char* const end = aText.data() + aText.size();
  const auto [stop, error] = std::from_chars(aText.data(), end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// Takes aLength characters off the text; a part that is no number counts as 0.
int TakeDatePart(std::string_view& aText, std::size_t aLength) {
  const std::string_view part = aText.substr(0, aLength);
  aText.remove_prefix(aLength);
  int number = 0;
  for (const char digit : part) {
    if (!IsDigit(digit)) return static_cast<int>(TextToInteger(part).value_or(0));
    number = number * 10 + (digit - '0');
  }
  return number;
}

bool IsValidDate(int aYear, int aMonth, int aDay) {
  if (aYear < 1 || aMonth < 1 || aDay < 1) return false;
  using namespace std::chrono;
  return (year(aYear) / month(static_cast<unsigned>(aMonth)) / day(static_cast<unsigned>(aDay))).ok();
}

void PutTwoDigits(char* aPlace, int aNumber) {
  aPlace[0] = static_cast<char>('0' + aNumber / 10);
  aPlace[1] = static_cast<char>('0' + aNumber % 10);
}

}  // namespace

std::string_view FirstCharacters(std::string_view aText, std::size_t aCount) {
  if (aText.size() <= aCount) return aText;
  std::size_t end = 0;
  for (; aCount > 0 && end < aText.size(); --aCount) {
    if (static_cast<unsigned char>(aText[end++]) < 0x80) continue;
    while (end < aText.size() && IsContinuationByte(aText[end])) ++end;
  }
  return aText.substr(0, end);
}

std::optional<std::int64_t> TextToInteger(std::string_view aText) {
  while (!aText.empty() && static_cast<unsigned char>(aText.front()) <= ' ') aText.remove_prefix(1);
  const bool isNegative = TakeSign(aText);
  SkipBlanks(aText);
  const auto magnitude = WholeTextAs<std::uint64_t>(aText);
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  if (!magnitude || *magnitude > kLargest + (isNegative ? 1 : 0)) return std::nullopt;
  return static_cast<std::int64_t>(isNegative ? 0 - *magnitude : *magnitude);
}

std::optional<double> TextToFloat(std::string_view aText) {
  SkipBlanks(aText);
  const bool isNegative = TakeSign(aText);
  // from_chars would also take a second sign, "inf" and "nan".
  if (aText.empty() || !(IsDigit(aText.front()) || aText.front() == '.')) return std::nullopt;
  const auto magnitude = WholeTextAs<double>(aText);
  if (!magnitude) return std::nullopt;
  return isNegative ? -*magnitude : *magnitude;
}

std::optional<std::string_view> T24TextToDateTime(std::string_view aText, bool aWithTime,
                                                  TDateTimeBuffer& aBuffer) {
  if (aText.size() != 8 && aText.size() != 10 && aText.size() != 12) return std::nullopt;
  std::string_view rest = aText;
  const int year = aText.size() == 10 ? 2000 + TakeDatePart(rest, 2) : TakeDatePart(rest, 4);
  const int month = TakeDatePart(rest, 2);
  const int day = TakeDatePart(rest, 2);
  const bool hasTime = aWithTime && !rest.empty();
  const int hour = hasTime ? TakeDatePart(rest, 2) : 0;
  const int minute = hasTime ? TakeDatePart(rest, 2) : 0;
  if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    Logger().Log(llDebug, "Failed to convert '{}' to date.", aText);
    return std::nullopt;
  }

  constexpr std::string_view kPattern = "0000-00-00T00:00:00";
  kPattern.copy(aBuffer.data(), aBuffer.size());
  PutTwoDigits(&aBuffer[0], year / 100);
  PutTwoDigits(&aBuffer[2], year % 100);
  PutTwoDigits(&aBuffer[5], month);
  PutTwoDigits(&aBuffer[8], day);
  PutTwoDigits(&aBuffer[11], hour);
  PutTwoDigits(&aBuffer[14], minute);
  return std::string_view(aBuffer.data(), hour == 0 && minute == 0 ? kPattern.find('T') : aBuffer.size());
}

}  // namespace dravik
