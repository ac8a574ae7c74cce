#include "driver/odbc/result/value_reader.h"

#include <algorithm>
#include <cstring>

#include "driver/odbc/base/odbc_buffer.h"
#include "driver/odbc/result/date_time_conversion.h"
#include "platform/ascii.h"
#include "platform/unicode.h"

namespace dravik::driver {
namespace {

bool ComesInPieces(SQLSMALLINT aCType) {
  return aCType == SQL_C_CHAR || aCType == SQL_C_WCHAR || aCType == SQL_C_BINARY;
}

SQLLEN TerminatorSize(SQLSMALLINT aCType) {
  if (aCType == SQL_C_WCHAR) return sizeof(SQLWCHAR);
  return aCType == SQL_C_CHAR ? 1 : 0;
}

// The bytes of text that the buffer takes.
SQLLEN Room(const TTarget& aTarget) {
  const SQLLEN terminator = TerminatorSize(aTarget.FType);
  const SQLLEN room = aTarget.FValue ? std::max<SQLLEN>(aTarget.FBufferLen - terminator, 0) : 0;
  return aTarget.FType == SQL_C_WCHAR ? room - room % SQLLEN{sizeof(SQLWCHAR)} : room;
}

// A number may lose decimals to a short buffer, but with fewer whole digits it is another number.
bool LosesWholeDigits(std::string_view aNumber, const TTarget& aTarget) {
  if (Room(aTarget) >= std::ssize(aNumber) * SQLLEN{sizeof(SQLWCHAR)}) return false;
  const SQLLEN characters = Room(aTarget) / std::max<SQLLEN>(TerminatorSize(aTarget.FType), 1);
  const bool hasExponent = aNumber.find('e') != aNumber.npos;
  const bool onlyAsksForTheLength = characters == 0;
  return !onlyAsksForTheLength &&
         characters < std::ssize(hasExponent ? aNumber : aNumber.substr(0, aNumber.find('.')));
}

// "2024-06-28", which is already the standard's text of a date: the file writes every date so.
bool IsStandardDate(std::string_view aText) {
  constexpr std::string_view kForm = "dddd-dd-dd";
  if (aText.size() != kForm.size()) return false;
  for (std::size_t place = 0; place < kForm.size(); ++place) {
    const bool fits = kForm[place] == 'd' ? IsDigit(aText[place]) : aText[place] == kForm[place];
    if (!fits) return false;
  }
  return true;
}

TOutcome StoreNull(const TTarget& aTarget) {
  if (!aTarget.FStrLenOrInd) return "22002";
  Store(aTarget.FStrLenOrInd, SQL_NULL_DATA);
  return {};
}

}  // namespace

SQLLEN TTarget::ElementSize() const {
  if (const TNumberType* number = TNumberType::Find(FType)) return number->FSize;
  const SQLLEN dateTimeSize = DateTimeSize(FType);
  return dateTimeSize != 0 ? dateTimeSize : FBufferLen;
}

SQLSMALLINT DefaultCType(SQLSMALLINT aSqlType) {
  switch (aSqlType) {
    case SQL_SMALLINT:
      return SQL_C_SSHORT;
    case SQL_INTEGER:
      return SQL_C_SLONG;
    case SQL_BIGINT:
      return SQL_C_SBIGINT;
    case SQL_DOUBLE:
      return SQL_C_DOUBLE;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
      return SQL_C_WCHAR;
    default:
      // A date or time has the same code as an SQL type and as a C type.
      return DateTimeSize(aSqlType) != 0 ? aSqlType : SQLSMALLINT{SQL_C_CHAR};
  }
}

TOutcome TValueReader::ReadBound(SQLUSMALLINT aColumn, const TTarget& aTarget) {
  FLastColumnRead = std::max(FLastColumnRead, aColumn);
  const TColumn& column = FResult.Column(aColumn);
  if (aTarget.FType == SQL_C_CHAR && Room(aTarget) > 0 && !column.IsNumber() &&
      !HoldsDatesOrTimes(column.FType)) {
    return ReadDirectly(aColumn, aTarget);
  }
  const TOutcome outcome = Read(aColumn, aTarget);
  return outcome == kTruncated && !aTarget.FValue ? TOutcome() : outcome;
}

std::optional<TOutcome> TValueReader::GetData(SQLUSMALLINT aColumn, const TTarget& aTarget) {
  if (aColumn == FPieceColumn && aTarget.FType == FPieceType) {
    if (FRest.empty()) return std::nullopt;
    return NextPiece(aTarget);
  }
  FPieceColumn = 0;
  if (aColumn <= FLastColumnRead) Rewind(aColumn);
  FLastColumnRead = std::max(FLastColumnRead, aColumn);
  const TOutcome outcome = Read(aColumn, aTarget);
  const bool wasHandedOut =
      outcome == kTruncated || (outcome.empty() && aTarget.FValue && aTarget.FBufferLen > 0);
  if (ComesInPieces(aTarget.FType) && wasHandedOut) {
    FPieceColumn = aColumn;
    FPieceType = aTarget.FType;
  }
  return outcome;
}

TOutcome TValueReader::Read(SQLUSMALLINT aColumn, const TTarget& aTarget) {
  FRest = {};
  const std::optional<std::string_view> text = ReadText(aColumn);
  if (!text) return StoreNull(aTarget);

  const TColumn& column = FResult.Column(aColumn);
  if (DateTimeSize(aTarget.FType) != 0) {
    const TOutcome outcome = ToDateTime(*text, column.FType, aTarget.FType, aTarget.FValue);
    if (outcome.empty() || outcome == "01S07") Store(aTarget.FStrLenOrInd, DateTimeSize(aTarget.FType));
    return outcome;
  }

  if (ComesInPieces(aTarget.FType)) {
    if (column.IsNumber() && LosesWholeDigits(*text, aTarget)) return "22003";
    std::string_view value = *text;
    // The file writes a date and time with a "T" between them, and midnight as the date alone.
    const bool isStandard = column.FType == SQL_TYPE_DATE && IsStandardDate(value);
    if (aTarget.FType != SQL_C_BINARY && HoldsDatesOrTimes(column.FType) && !isStandard) {
      if (std::optional<std::string> standard = DateTimeText(value, column.FType)) {
        FDateTimeText = std::move(*standard);
        value = FDateTimeText;
      }
    }
    FRest = aTarget.FType == SQL_C_WCHAR ? Widen(value) : value;
    return NextPiece(aTarget);
  }
  const TNumberType* number = TNumberType::Find(aTarget.FType);
  if (!number || HoldsDatesOrTimes(column.FType)) return "07006";
  Store(aTarget.FStrLenOrInd, number->FSize);
  return number->FConvert(*text, aTarget.FValue);
}

TOutcome TValueReader::ReadDirectly(SQLUSMALLINT aColumn, const TTarget& aTarget) {
  SQLLEN length = 0;
  const bool isWhole = GetFromSQLite(aColumn, {aTarget.FType, aTarget.FValue, aTarget.FBufferLen, &length});
  if (length == SQL_NULL_DATA) return StoreNull(aTarget);
  Store(aTarget.FStrLenOrInd, length);
  return isWhole ? TOutcome() : kTruncated;
}

TOutcome TValueReader::NextPiece(const TTarget& aTarget) {
  Store(aTarget.FStrLenOrInd, FRest.size());
  const SQLLEN terminator = TerminatorSize(aTarget.FType);
  if (aTarget.FValue && aTarget.FBufferLen >= terminator) {
    const std::string_view piece = FRest.substr(0, Room(aTarget));
    char* end = std::ranges::copy(piece, static_cast<char*>(aTarget.FValue)).out;
    std::memset(end, 0, terminator);
    FRest.remove_prefix(piece.size());
  }
  return FRest.empty() ? TOutcome() : kTruncated;
}

std::optional<std::string_view> TValueReader::ReadText(SQLUSMALLINT aColumn) {
  while (true) {
    SQLLEN length = 0;
    GetFromSQLite(aColumn, {SQL_C_CHAR, FText.data(), std::ssize(FText), &length});
    if (length == SQL_NULL_DATA) return std::nullopt;
    if (length < std::ssize(FText)) return std::string_view(FText.data(), length);
    FText.resize(length + 1);
    Rewind(aColumn);
  }
}

bool TValueReader::GetFromSQLite(SQLUSMALLINT aColumn, const TTarget& aTarget) const {
  const TSqliteHandle& statement = FResult.Statement();
  const SQLRETURN result = SqliteOdbc().SQLGetData(statement.Get(), aColumn, aTarget.FType, aTarget.FValue,
                                                   aTarget.FBufferLen, aTarget.FStrLenOrInd);
  if (result == SQL_SUCCESS) return true;
  // SQL_NO_DATA too is a failure here: it must not pass for an empty value.
  if (result != SQL_SUCCESS_WITH_INFO) statement.Check(SQL_ERROR);
  statement.TakeDiagnostic();
  return false;
}

// Nearly every value is ASCII, which needs neither decoding nor a new string.
std::string_view TValueReader::Widen(std::string_view aText) {
  if (FWideText.size() < aText.size()) FWideText.resize(aText.size());
  std::size_t length = 0;
  for (; length < aText.size() && static_cast<unsigned char>(aText[length]) < 0x80; ++length) {
    FWideText[length] = aText[length];
  }
  if (length < aText.size()) {
    length += UTF8ToUnicode(aText.substr(length)).copy(&FWideText[length], FWideText.size() - length);
  }
  return {reinterpret_cast<const char*>(FWideText.data()), length * sizeof(char16_t)};
}

// That driver remembers how much of each value it has handed out, and forgets it when the column is unbound.
void TValueReader::Rewind(SQLUSMALLINT aColumn) const {
  const TSqliteHandle& statement = FResult.Statement();
  statement.Check(SqliteOdbc().SQLBindCol(statement.Get(), aColumn, SQL_C_CHAR, nullptr, 0, nullptr));
}

}  // namespace dravik::driver
