#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/odbc/result/number_conversion.h"
#include "driver/odbc/result/result_set.h"

namespace dravik::driver {

// Where the application wants a value: the arguments of SQLBindCol and SQLGetData.
struct TTarget {
  // The bytes from one element of an array of these to the next.
  SQLLEN ElementSize() const;

  SQLSMALLINT FType;
  SQLPOINTER FValue;
  SQLLEN FBufferLen;
  SQLLEN* FStrLenOrInd;
};

// What SQL_C_DEFAULT stands for.
SQLSMALLINT DefaultCType(SQLSMALLINT aSqlType);

// Moves the values of a result's current row into the application's buffers. Bound UTF-8 text goes there
// straight from the SQLite ODBC driver; the rest is read as text and converted here.
class TValueReader {
 public:
  explicit TValueReader(const TResultSet& aResult) : FResult(aResult) {}

  // To be called whenever the result has moved to a row.
  void StartRow() { FPieceColumn = FLastColumnRead = 0; }

  // For a bound column: once for each row.
  TOutcome ReadBound(SQLUSMALLINT aColumn, const TTarget& aTarget);
  // For SQLGetData: a text comes in pieces when the same column is asked for again, and then nothing.
  std::optional<TOutcome> GetData(SQLUSMALLINT aColumn, const TTarget& aTarget);

 private:
  TOutcome Read(SQLUSMALLINT aColumn, const TTarget& aTarget);
  TOutcome ReadDirectly(SQLUSMALLINT aColumn, const TTarget& aTarget);
  TOutcome NextPiece(const TTarget& aTarget);
  // Nothing for NULL. Valid until the next call.
  std::optional<std::string_view> ReadText(SQLUSMALLINT aColumn);
  // False when the value was cut.
  bool GetFromSQLite(SQLUSMALLINT aColumn, const TTarget& aTarget) const;
  std::string_view Widen(std::string_view aText);
  void Rewind(SQLUSMALLINT aColumn) const;

  const TResultSet& FResult;
  std::string FText = std::string(256, '\0');
  std::u16string FWideText;
  std::string FDateTimeText;  // a date or time of FText, written as the standard has it

  SQLUSMALLINT FLastColumnRead = 0;  // no column behind it has been touched in this row
  SQLUSMALLINT FPieceColumn = 0;     // the column and type of the last GetData in this row
  SQLSMALLINT FPieceType = 0;
  std::string_view FRest;  // the bytes of FText, FDateTimeText or FWideText that have not been handed out
};

}  // namespace dravik::driver
