#pragma once

#include <memory>
#include <utility>

#include "driver/odbc/base/diagnostics.h"
#include "driver/odbc/base/odbc_buffer.h"
#include "driver/odbc/sqlite/sqlite_handles.h"

namespace dravik::driver {

// The output arguments of SQLGetDiagRecW and SQLErrorW.
struct TDiagRecBuffers {
  SQLWCHAR* FState;
  SQLINTEGER* FNativeError;
  TTextBuffer FMessage;
  SQLSMALLINT* FTextLength;
};

// What stands behind an ODBC handle, whose value is this object's address. The application holds one
// reference from Allocate to Free; a child and a running call hold others. The diagnostic functions answer
// from the handle's own records, and when it has none from the SQLite ODBC driver's.
class TAbstractOdbc : public std::enable_shared_from_this<TAbstractOdbc> {
 public:
  virtual ~TAbstractOdbc() = default;

  template <typename THandle, typename... TArguments>
  static THandle* Allocate(TArguments&&... aArguments) {
    const auto handle = std::make_shared<THandle>(std::forward<TArguments>(aArguments)...);
    handle->FApplicationReference = handle;
    return handle.get();
  }
  // The object may be gone on return, unless the caller holds a reference.
  void Free() { std::exchange(FApplicationReference, nullptr); }

  template <typename THandle>
  std::shared_ptr<THandle> Reference() {
    return std::static_pointer_cast<THandle>(shared_from_this());
  }

  TDiagnostics& Diagnostics() { return FDiagnostics; }

  SQLRETURN SQLGetDiagRecW(SQLSMALLINT aRecord, const TDiagRecBuffers& aBuffers);
  SQLRETURN SQLGetDiagFieldW(SQLSMALLINT aRecord, SQLSMALLINT aField, const TTextBuffer& aValue,
                             SQLSMALLINT* aLength);
  // Hands out the newest record and removes it.
  SQLRETURN SQLErrorW(const TDiagRecBuffers& aBuffers);

 protected:
  virtual const TSqliteHandle& GetSQLiteHandle() const = 0;

 private:
  SQLRETURN ForwardDiagField(SQLSMALLINT aRecord, SQLSMALLINT aField, const TTextBuffer& aValue,
                             SQLSMALLINT* aLength);
  std::optional<TOdbcError> SQLiteRecord();

  std::shared_ptr<TAbstractOdbc> FApplicationReference;
  TDiagnostics FDiagnostics;
};

}  // namespace dravik::driver
