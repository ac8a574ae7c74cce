#include "driver/odbc/result/row_fetcher.h"

#include <algorithm>

#include "driver/odbc/base/odbc_buffer.h"

namespace dravik::driver {

void TRowFetcher::Restart(TOpenNextFile aOpenNextFile) {
  FOpenNextFile = std::move(aOpenNextFile);
  FRowsetStart = FRowsetSize = FRowsInRowset = FRowInRowset = 0;
}

SQLRETURN TRowFetcher::SQLFetchScroll(SQLSMALLINT aOrientation, SQLLEN aOffset) {
  const TRowsetAttributes& attributes = FBindings.Attributes();
  return Fetch(aOrientation, aOffset,
               {static_cast<SQLLEN>(attributes.FRowArraySize),
                TRowsetAttributes::Pointer<SQLULEN>(attributes.FRowsFetchedPtr),
                TRowsetAttributes::Pointer<SQLUSMALLINT>(attributes.FRowStatusPtr)});
}

SQLRETURN TRowFetcher::SQLExtendedFetch(SQLSMALLINT aOrientation, SQLLEN aOffset, SQLULEN* aRowsFetched,
                                        SQLUSMALLINT* aRowStatus) {
  return Fetch(aOrientation, aOffset,
               {static_cast<SQLLEN>(FBindings.Attributes().FRowsetSize), aRowsFetched, aRowStatus});
}

SQLRETURN TRowFetcher::Fetch(SQLSMALLINT aOrientation, SQLLEN aOffset, const TRowset& aRowset) {
  Store(aRowset.FRowsFetched, 0);
  // The catalogue functions that succeed without doing anything leave no result; it counts as an empty one.
  if (!FResult.IsOpen()) return SQL_NO_DATA;

  if (IsScrollable()) {
    const SQLLEN rowCount = FResult.RowCount();
    FRowsetStart =
        std::clamp<SQLLEN>(ScrollTarget(aOrientation, aOffset, aRowset.FSize, rowCount), 0, rowCount + 1);
  } else if (aOrientation == SQL_FETCH_NEXT) {
    FRowsetStart = std::max<SQLLEN>(FRowsetStart, 1) + FRowsInRowset;
  } else {
    throw ERefused("HY106");
  }
  FRowsetSize = aRowset.FSize;
  FRowsInRowset = FRowInRowset = 0;
  if (FRowsetStart == 0) return SQL_NO_DATA;

  const SQLRETURN result = FillRowset(aRowset);
  if (FRowsInRowset > 0 && FRowsetSize > 1 && IsScrollable()) MoveInRowset(0);
  return result;
}

// The cursor positioning rules of SQLFetchScroll; the answer may lie beyond either end.
SQLLEN TRowFetcher::ScrollTarget(SQLSMALLINT aOrientation, SQLLEN aOffset, SQLLEN aSize,
                                 SQLLEN aRowCount) const {
  // A step that overshoots the first row by less than a rowset still shows the first rows.
  const auto back = [&](SQLLEN aFrom, SQLLEN aRows) {
    return aFrom > 1 && aRows <= aSize ? std::max<SQLLEN>(aFrom - aRows, 1) : aFrom - aRows;
  };
  const SQLLEN reach = std::max(aRowCount, aSize) + 1;
  const SQLLEN offset = std::clamp(aOffset, -reach, reach);
  switch (aOrientation) {
    case SQL_FETCH_NEXT:
      return FRowsetStart == 0 ? 1 : FRowsetStart + FRowsetSize;
    case SQL_FETCH_PRIOR:
      return back(FRowsetStart, aSize);
    case SQL_FETCH_FIRST:
      return 1;
    case SQL_FETCH_LAST:
      return back(aRowCount + 1, aSize);
    case SQL_FETCH_ABSOLUTE:
      return offset < 0 ? back(aRowCount + 1, -offset) : offset;
    case SQL_FETCH_RELATIVE:
      return offset < 0 ? back(FRowsetStart, -offset) : FRowsetStart + offset;
    default:
      throw ERefused("HY106");
  }
}

SQLRETURN TRowFetcher::FillRowset(const TRowset& aRowset) {
  SQLLEN failedRows = 0;
  bool hasNews = false;
  while (FRowsInRowset < aRowset.FSize) {
    const SQLRETURN moved = IsScrollable() ? FResult.MoveTo(FRowsetStart + FRowsInRowset) : NextRow();
    if (moved == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(moved)) {
      FDiagnostics.ClearErrors();  // they would hide the SQLite ODBC driver's record
      return moved;
    }
    FReader.StartRow();
    const SQLUSMALLINT status = FBindings.FillRow(FRowsInRowset, FResult, FReader, FDiagnostics);
    if (aRowset.FRowStatus) aRowset.FRowStatus[FRowsInRowset] = status;
    if (status == SQL_ROW_ERROR) ++failedRows;
    hasNews |= status != SQL_ROW_SUCCESS;
    ++FRowsInRowset;
  }
  if (FRowsInRowset == 0) return SQL_NO_DATA;

  Store(aRowset.FRowsFetched, FRowsInRowset);
  if (aRowset.FRowStatus)
    std::fill(aRowset.FRowStatus + FRowsInRowset, aRowset.FRowStatus + aRowset.FSize, SQL_ROW_NOROW);
  // Without a status array the application could not tell the failed rows from the good ones.
  if (failedRows == FRowsInRowset || (failedRows > 0 && !aRowset.FRowStatus)) return SQL_ERROR;
  return hasNews ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN TRowFetcher::NextRow() {
  SQLRETURN result = FResult.Next();
  // A loop, because a file without rows is not the end of them.
  while (result == SQL_NO_DATA && FOpenNextFile) {
    result = FOpenNextFile();
    if (!SQL_SUCCEEDED(result)) break;
    result = FResult.Next();
  }
  return result;
}

void TRowFetcher::MoveInRowset(SQLLEN aRow) {
  FResult.Statement().Check(FResult.MoveTo(FRowsetStart + aRow));
  FReader.StartRow();
  FRowInRowset = aRow;
}

SQLRETURN TRowFetcher::SQLSetPos(SQLSETPOSIROW aRow, SQLUSMALLINT aOperation) {
  if (aOperation != SQL_POSITION) throw ERefused(kNotImplemented);
  if (!FResult.IsOpen() || FRowsInRowset == 0) throw ERefused("24000");
  if (aRow < 1 || aRow > static_cast<SQLULEN>(FRowsInRowset)) throw ERefused("HY107");
  if (IsScrollable()) {
    MoveInRowset(static_cast<SQLLEN>(aRow) - 1);
  } else if (FRowsetSize > 1) {
    throw ERefused("HY109");
  }
  return SQL_SUCCESS;
}

SQLRETURN TRowFetcher::SQLGetData(SQLUSMALLINT aColumn, TTarget aTarget) {
  if (!FResult.IsOpen() || FRowsInRowset == 0) throw ERefused("24000");
  // The rows of a forward-only rowset are gone once they have been delivered.
  if (FRowsetSize > 1 && !IsScrollable()) throw ERefused("HY109");
  const TColumn& column = FResult.Column(aColumn);
  if (aTarget.FType == SQL_C_DEFAULT) aTarget.FType = DefaultCType(column.FType);

  const std::optional<TOutcome> outcome = FReader.GetData(aColumn, aTarget);
  if (!outcome) return SQL_NO_DATA;
  if (outcome->empty()) return SQL_SUCCESS;
  const TOdbcError record(*outcome);
  FDiagnostics.AddOdbcError(record);
  return record.IsWarning() ? SQL_SUCCESS_WITH_INFO : SQL_ERROR;
}

}  // namespace dravik::driver
