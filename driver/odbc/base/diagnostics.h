#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/odbc/base/odbc_error.h"

namespace dravik::driver {

// The diagnostic records of one handle: the driver's own, oldest first. Safe to call from any
// thread, since SQLCancel runs beside the call that it cancels.
class TDiagnostics {
 public:
  void AddOdbcError(TOdbcError aError);
  // Also logs the exception.
  void AddOdbcError(const std::exception& aError, std::string_view aState);

  // For a call that has written a text: SQL_SUCCESS, or the warning "01004" and SQL_SUCCESS_WITH_INFO.
  SQLRETURN ReportTruncation(bool aTruncated);

  int GetErrorCount() const;
  // From 0.
  std::optional<TOdbcError> GetOdbcError(int aIndex) const;
  void DeleteError(int aIndex);

  // The SQLite ODBC driver's record for the last call. It can be read there only once, so it is kept here.
  void SetForwarded(std::optional<TOdbcError> aError);
  std::optional<TOdbcError> GetForwarded() const;

  // Each call begins with this; it also drops the forwarded record.
  void ClearErrors();

 private:
  // Spares the calls that come once for each value the lock, as long as nothing has gone wrong.
  std::atomic<bool> FHasRecords = false;
  mutable std::mutex FLock;  // guards what follows, and changes of the above
  std::vector<TOdbcError> FErrors;
  std::optional<TOdbcError> FForwarded;
};

}  // namespace dravik::driver
