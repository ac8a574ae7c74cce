#include "driver/odbc/result/bindings.h"

#include <cstdint>

namespace dravik::driver {
namespace {

// With a binding offset the application's "pointer" may be any small number, so this is no pointer
// arithmetic.
template <typename TElement>
TElement* Advance(TElement* aPointer, SQLULEN aBytes) {
  return aPointer ? reinterpret_cast<TElement*>(reinterpret_cast<std::uintptr_t>(aPointer) + aBytes)
                  : nullptr;
}

}  // namespace

SQLULEN* TRowsetAttributes::Find(SQLINTEGER aAttribute) {
  switch (aAttribute) {
    case SQL_ATTR_ROW_ARRAY_SIZE:
      return &FRowArraySize;
    case SQL_ROWSET_SIZE:
      return &FRowsetSize;
    case SQL_ATTR_ROW_BIND_TYPE:
      return &FBindType;
    case SQL_ATTR_RETRIEVE_DATA:
      return &FRetrieveData;
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
      return &FBindOffsetPtr;
    case SQL_ATTR_ROW_STATUS_PTR:
      return &FRowStatusPtr;
    case SQL_ATTR_ROWS_FETCHED_PTR:
      return &FRowsFetchedPtr;
    default:
      return nullptr;
  }
}

void TBindings::BindCol(SQLUSMALLINT aColumn, const TTarget& aTarget) {
  if (aColumn == 0) throw ERefused("07009");  // there are no bookmarks
  if (aTarget.FValue || aTarget.FStrLenOrInd) {
    FBindedColumns.insert_or_assign(aColumn, aTarget);
  } else {
    FBindedColumns.erase(aColumn);
  }
}

SQLUSMALLINT TBindings::FillRow(SQLULEN aRow, const TResultSet& aResult, TValueReader& aReader,
                                TDiagnostics& aDiagnostics) const {
  SQLUSMALLINT status = SQL_ROW_SUCCESS;
  if (FAttributes.FRetrieveData == SQL_RD_OFF) return status;

  const auto* offsetPtr = TRowsetAttributes::Pointer<const SQLULEN>(FAttributes.FBindOffsetPtr);
  const SQLULEN offset = offsetPtr ? *offsetPtr : 0;
  for (const auto& [column, bound] : FBindedColumns) {
    if (column > aResult.Columns().size()) break;
    const bool isAsBound = aRow == 0 && offset == 0 && bound.FType != SQL_C_DEFAULT;
    const TOutcome outcome =
        isAsBound ? aReader.ReadBound(column, bound)
                  : aReader.ReadBound(column, ElementOf(bound, aResult.Column(column), aRow, offset));
    if (outcome.empty()) continue;
    const TOdbcError record(outcome);
    aDiagnostics.AddOdbcError(record);
    if (!record.IsWarning()) return SQL_ROW_ERROR;
    status = SQL_ROW_SUCCESS_WITH_INFO;
  }
  return status;
}

TTarget TBindings::ElementOf(TTarget aArray, const TColumn& aColumn, SQLULEN aRow, SQLULEN aOffset) const {
  if (aArray.FType == SQL_C_DEFAULT) aArray.FType = DefaultCType(aColumn.FType);
  const bool byColumn = FAttributes.FBindType == SQL_BIND_BY_COLUMN;
  const SQLULEN valueStep = byColumn ? aArray.ElementSize() : FAttributes.FBindType;
  const SQLULEN lengthStep = byColumn ? sizeof(SQLLEN) : FAttributes.FBindType;
  aArray.FValue = Advance(aArray.FValue, aOffset + aRow * valueStep);
  aArray.FStrLenOrInd = Advance(aArray.FStrLenOrInd, aOffset + aRow * lengthStep);
  return aArray;
}

}  // namespace dravik::driver
