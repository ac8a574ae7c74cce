#include "driver/odbc/result/date_time_conversion.h"

#include <chrono>
#include <ctime>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "driver/odbc/base/odbc_buffer.h"
#include "platform/ascii.h"

namespace dravik::driver {
namespace {

constexpr TOutcome kNoSuchConversion = "07006";
constexpr TOutcome kNotADateOrTime = "22018";
constexpr TOutcome kPartDropped = "01S07";

// What a text holds: a date, a time, or both.
struct TDateTime {
  bool FHasDate = false;
  bool FHasTime = false;
  bool FDropsDigits = false;  // of a fraction finer than nanoseconds
  SQL_TIMESTAMP_STRUCT FValue{};
};

class TReader {
 public:
  explicit TReader(std::string_view aText) : FText(aText) {}

  bool AtEnd() const { return FText.empty(); }
  bool Skip(char aCharacter) {
    if (FText.empty() || FText.front() != aCharacter) return false;
    FText.remove_prefix(1);
    return true;
  }
  // Exactly aCount digits.
  std::optional<int> Number(int aCount) {
    if (std::ssize(FText) < aCount) return std::nullopt;
    int value = 0;
    for (int i = 0; i < aCount; ++i) {
      if (!IsDigit(FText[i])) return std::nullopt;
      value = value * 10 + (FText[i] - '0');
    }
    FText.remove_prefix(aCount);
    return value;
  }
  std::string_view Digits() {
    std::size_t count = 0;
    while (count < FText.size() && IsDigit(FText[count])) ++count;
    const std::string_view digits = FText.substr(0, count);
    FText.remove_prefix(count);
    return digits;
  }

 private:
  std::string_view FText;
};

bool ReadDate(TReader& aReader, TDateTime& aValue) {
  const auto year = aReader.Number(4);
  if (!year || !aReader.Skip('-')) return false;
  const auto month = aReader.Number(2);
  if (!month || !aReader.Skip('-')) return false;
  const auto day = aReader.Number(2);
  if (!day) return false;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(*month),
                                         std::chrono::day(*day)};
  if (!date.ok()) return false;
  aValue.FValue.year = static_cast<SQLSMALLINT>(*year);
  aValue.FValue.month = static_cast<SQLUSMALLINT>(*month);
  aValue.FValue.day = static_cast<SQLUSMALLINT>(*day);
  aValue.FHasDate = true;
  return true;
}

bool ReadTime(TReader& aReader, TDateTime& aValue) {
  const auto hour = aReader.Number(2);
  if (!hour || *hour > 23 || !aReader.Skip(':')) return false;
  const auto minute = aReader.Number(2);
  if (!minute || *minute > 59 || !aReader.Skip(':')) return false;
  const auto second = aReader.Number(2);
  if (!second || *second > 59) return false;
  aValue.FValue.hour = static_cast<SQLUSMALLINT>(*hour);
  aValue.FValue.minute = static_cast<SQLUSMALLINT>(*minute);
  aValue.FValue.second = static_cast<SQLUSMALLINT>(*second);
  if (aReader.Skip('.')) {
    const std::string_view digits = aReader.Digits();
    if (digits.empty()) return false;
    SQLUINTEGER nanoseconds = 0;
    for (std::size_t i = 0; i < 9; ++i)
      nanoseconds = nanoseconds * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    aValue.FValue.fraction = nanoseconds;
    aValue.FDropsDigits = digits.size() > 9 && digits.find_first_not_of('0', 9) != std::string_view::npos;
  }
  aValue.FHasTime = true;
  return true;
}

std::optional<TDateTime> Parse(std::string_view aText) {
  aText = Trim(aText);
  TReader reader(aText);
  TDateTime value;
  const bool startsWithDate = aText.find('-') != std::string_view::npos;
  if (startsWithDate) {
    if (!ReadDate(reader, value)) return std::nullopt;
    if (!reader.AtEnd() && !((reader.Skip(' ') || reader.Skip('T')) && ReadTime(reader, value)))
      return std::nullopt;
  } else if (!ReadTime(reader, value)) {
    return std::nullopt;
  }
  if (!reader.AtEnd()) return std::nullopt;
  return value;
}

void SetToday(SQL_TIMESTAMP_STRUCT& aValue) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  aValue.year = static_cast<SQLSMALLINT>(local.tm_year + 1900);
  aValue.month = static_cast<SQLUSMALLINT>(local.tm_mon + 1);
  aValue.day = static_cast<SQLUSMALLINT>(local.tm_mday);
}

bool IsDateType(SQLSMALLINT aCType) {
  return aCType == SQL_C_TYPE_DATE || aCType == SQL_C_DATE;
}

bool IsTimeType(SQLSMALLINT aCType) {
  return aCType == SQL_C_TYPE_TIME || aCType == SQL_C_TIME;
}

}  // namespace

SQLLEN DateTimeSize(SQLSMALLINT aCType) {
  if (IsDateType(aCType)) return sizeof(SQL_DATE_STRUCT);
  if (IsTimeType(aCType)) return sizeof(SQL_TIME_STRUCT);
  if (aCType == SQL_C_TYPE_TIMESTAMP || aCType == SQL_C_TIMESTAMP) return sizeof(SQL_TIMESTAMP_STRUCT);
  return 0;
}

bool HoldsDatesOrTimes(SQLSMALLINT aSqlType) {
  return aSqlType == SQL_TYPE_DATE || aSqlType == SQL_TYPE_TIMESTAMP || aSqlType == SQL_DATE ||
         aSqlType == SQL_TIMESTAMP;
}

TOutcome ToDateTime(std::string_view aText, SQLSMALLINT aSqlType, SQLSMALLINT aCType, SQLPOINTER aTarget) {
  // An application of the old version is told of the old codes.
  if (aSqlType == SQL_DATE) aSqlType = SQL_TYPE_DATE;
  if (aSqlType == SQL_TIMESTAMP) aSqlType = SQL_TYPE_TIMESTAMP;
  const bool isTextColumn = aSqlType == SQL_WCHAR || aSqlType == SQL_WVARCHAR ||
                            aSqlType == SQL_WLONGVARCHAR || aSqlType == SQL_CHAR || aSqlType == SQL_VARCHAR ||
                            aSqlType == SQL_LONGVARCHAR;
  if (!isTextColumn && aSqlType != SQL_TYPE_DATE && aSqlType != SQL_TYPE_TIMESTAMP) return kNoSuchConversion;
  if (aSqlType == SQL_TYPE_DATE && IsTimeType(aCType)) return kNoSuchConversion;

  std::optional<TDateTime> parsed = Parse(aText);
  if (!parsed || (aSqlType == SQL_TYPE_DATE && parsed->FHasTime)) return kNotADateOrTime;
  TDateTime& value = *parsed;
  // The server writes a time of midnight as the date alone.
  value.FHasTime |= aSqlType == SQL_TYPE_TIMESTAMP;
  SQL_TIMESTAMP_STRUCT& v = value.FValue;

  if (IsDateType(aCType)) {
    if (!value.FHasDate) return kNotADateOrTime;
    StoreAs<SQL_DATE_STRUCT>(aTarget, SQL_DATE_STRUCT{v.year, v.month, v.day});
    return v.hour != 0 || v.minute != 0 || v.second != 0 || v.fraction != 0 ? kPartDropped : TOutcome();
  }
  if (IsTimeType(aCType)) {
    if (!value.FHasTime) return kNotADateOrTime;
    StoreAs<SQL_TIME_STRUCT>(aTarget, SQL_TIME_STRUCT{v.hour, v.minute, v.second});
    return v.fraction != 0 || value.FDropsDigits ? kPartDropped : TOutcome();
  }
  if (!value.FHasDate) SetToday(v);
  StoreAs<SQL_TIMESTAMP_STRUCT>(aTarget, v);
  return value.FDropsDigits ? kPartDropped : TOutcome();
}

std::optional<std::string> DateTimeText(std::string_view aText, SQLSMALLINT aSqlType) {
  const std::optional<TDateTime> parsed = Parse(aText);
  if (!parsed || !parsed->FHasDate || parsed->FDropsDigits) return std::nullopt;
  const SQL_TIMESTAMP_STRUCT& v = parsed->FValue;
  std::string text = fmt::format("{:04}-{:02}-{:02}", v.year, v.month, v.day);
  if (aSqlType == SQL_TYPE_DATE || aSqlType == SQL_DATE) {
    if (parsed->FHasTime) return std::nullopt;
    return text;
  }
  fmt::format_to(std::back_inserter(text), " {:02}:{:02}:{:02}", v.hour, v.minute, v.second);
  if (v.fraction != 0) {
    std::string fraction = fmt::format("{:09}", v.fraction);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text;
}

}  // namespace dravik::driver
