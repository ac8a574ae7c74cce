#pragma once

#include <functional>

#include "driver/odbc/base/diagnostics.h"
#include "driver/odbc/result/bindings.h"
#include "driver/odbc/result/result_set.h"
#include "driver/odbc/result/value_reader.h"

namespace dravik::driver {

// The application's position in a statement's rows: fetches them in rowsets, scrolls, and reads their values.
class TRowFetcher {
 public:
  // Puts the next file of the same rows into the result, and answers as an execution would.
  using TOpenNextFile = std::function<SQLRETURN()>;

  TRowFetcher(TResultSet& aResult, TDiagnostics& aDiagnostics)
      : FResult(aResult), FDiagnostics(aDiagnostics), FReader(aResult) {}

  TBindings& Bindings() { return FBindings; }

  // Before the first row of a new result. One that goes on in further files cannot be scrolled.
  void Restart(TOpenNextFile aOpenNextFile = nullptr);
  // The current row, from 1; 0 when there is none.
  SQLLEN GetRecordNumber() const { return FRowsInRowset > 0 ? FRowsetStart + FRowInRowset : 0; }

  SQLRETURN SQLFetchScroll(SQLSMALLINT aOrientation, SQLLEN aOffset);
  SQLRETURN SQLExtendedFetch(SQLSMALLINT aOrientation, SQLLEN aOffset, SQLULEN* aRowsFetched,
                             SQLUSMALLINT* aRowStatus);
  SQLRETURN SQLSetPos(SQLSETPOSIROW aRow, SQLUSMALLINT aOperation);
  SQLRETURN SQLGetData(SQLUSMALLINT aColumn, TTarget aTarget);

 private:
  struct TRowset {
    SQLLEN FSize;
    SQLULEN* FRowsFetched;
    SQLUSMALLINT* FRowStatus;
  };

  bool IsScrollable() const { return FResult.IsScrollable() && !FOpenNextFile; }
  SQLRETURN Fetch(SQLSMALLINT aOrientation, SQLLEN aOffset, const TRowset& aRowset);
  SQLLEN ScrollTarget(SQLSMALLINT aOrientation, SQLLEN aOffset, SQLLEN aSize, SQLLEN aRowCount) const;
  SQLRETURN FillRowset(const TRowset& aRowset);
  SQLRETURN NextRow();
  void MoveInRowset(SQLLEN aRow);

  TResultSet& FResult;
  TDiagnostics& FDiagnostics;
  TValueReader FReader;
  TBindings FBindings;
  TOpenNextFile FOpenNextFile;

  SQLLEN FRowsetStart = 0;  // from 1; 0 before the first row, the row count + 1 behind the last
  SQLLEN FRowsetSize = 0;   // as asked for by the last fetch
  SQLLEN FRowsInRowset = 0;
  SQLLEN FRowInRowset = 0;  // from 0
};

}  // namespace dravik::driver
