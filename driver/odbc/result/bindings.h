#pragma once

#include <map>

#include "driver/odbc/base/diagnostics.h"
#include "driver/odbc/result/value_reader.h"

namespace dravik::driver {

// The statement attributes that say how many rows a fetch delivers, and where.
struct TRowsetAttributes {
  // Null for an attribute that is not one of these.
  SQLULEN* Find(SQLINTEGER aAttribute);

  template <typename TElement>
  static TElement* Pointer(SQLULEN aAttribute) {
    return reinterpret_cast<TElement*>(aAttribute);
  }

  SQLULEN FRowArraySize = 1;
  SQLULEN FRowsetSize = 1;  // the same for SQLExtendedFetch
  SQLULEN FBindType = SQL_BIND_BY_COLUMN;
  SQLULEN FRetrieveData = SQL_RD_ON;
  SQLULEN FBindOffsetPtr = 0;
  SQLULEN FRowStatusPtr = 0;
  SQLULEN FRowsFetchedPtr = 0;
};

// The application's column bindings. They are kept here, not in the SQLite ODBC driver, so that they outlast
// files and executions and every value passes the reader's checks.
class TBindings {
 public:
  TRowsetAttributes& Attributes() { return FAttributes; }

  // A target without any pointer unbinds the column.
  void BindCol(SQLUSMALLINT aColumn, const TTarget& aTarget);
  void Unbind() { FBindedColumns.clear(); }
  // Null for a column that is not bound.
  const TTarget* Binding(SQLUSMALLINT aColumn) const {
    const auto found = FBindedColumns.find(aColumn);
    return found == FBindedColumns.end() ? nullptr : &found->second;
  }
  SQLUSMALLINT HighestBound() const { return FBindedColumns.empty() ? 0 : FBindedColumns.rbegin()->first; }

  // Fills element aRow of the bound arrays from the current row and gives its SQL_ROW_ status. A binding
  // beyond the result's columns is passed over.
  SQLUSMALLINT FillRow(SQLULEN aRow, const TResultSet& aResult, TValueReader& aReader,
                       TDiagnostics& aDiagnostics) const;

 private:
  TTarget ElementOf(TTarget aArray, const TColumn& aColumn, SQLULEN aRow, SQLULEN aOffset) const;

  TRowsetAttributes FAttributes;
  std::map<SQLUSMALLINT, TTarget> FBindedColumns;
};

}  // namespace dravik::driver
