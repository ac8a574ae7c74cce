#include "driver/odbc/api/guard.h"

#include "platform/socket.h"

namespace dravik::driver {

void RecordCurrentException(TDiagnostics& aDiagnostics, std::string_view aState) noexcept {
  try {
    try {
      throw;
    } catch (const ERefused& refusal) {
      aDiagnostics.AddOdbcError(TOdbcError(refusal.State(), refusal.what()));
    } catch (const EAbort&) {
      aDiagnostics.AddOdbcError(TOdbcError("HY008"));  // the application's own doing, so not logged
    } catch (const std::exception& error) {
      aDiagnostics.AddOdbcError(error, aState);
    }
  } catch (...) {
    // Not even the memory for a record: SQL_ERROR alone has to do.
  }
}

SQLRETURN Refuse(SQLHANDLE aHandle) {
  return Guarded<TAbstractOdbc>(aHandle, kPlainPolicy,
                                [](TAbstractOdbc&) { throw ERefused(kNotImplemented); });
}

SQLRETURN DoNothing(SQLHANDLE aHandle) {
  return Guarded<TAbstractOdbc>(aHandle, kPlainPolicy, [](TAbstractOdbc&) {});
}

SQLRETURN FreeHandle(SQLHANDLE aHandle) {
  return Guarded<TAbstractOdbc>(aHandle, kPlainPolicy, [](TAbstractOdbc& handle) { handle.Free(); });
}

}  // namespace dravik::driver
