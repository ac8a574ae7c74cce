#include "driver/odbc/base/diagnostics.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <utility>

#include "server/foundation/logger.h"

namespace dravik::driver {
namespace {

// The stack has been unwound by now: what is left shows the entry point and who called it.
std::string StackTrace() {
  std::array<void*, 16> frames{};
  const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  const std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames.data(), count),
                                                           std::free);
  std::string trace;
  for (int i = 0; names && i < count; ++i) trace.append(i == 0 ? "at " : " < ").append(names.get()[i]);
  return trace;
}

}  // namespace

void TDiagnostics::AddOdbcError(TOdbcError aError) {
  const std::lock_guard lock(FLock);
  FErrors.push_back(std::move(aError));
  FHasRecords = true;
}

void TDiagnostics::AddOdbcError(const std::exception& aError, std::string_view aState) {
  AddOdbcError(TOdbcError(aState, aError.what()));
  if (Logger().IsLoggable(llError)) Logger().Log(llError, "{} {}", DescribeError(aError), StackTrace());
}

SQLRETURN TDiagnostics::ReportTruncation(bool aTruncated) {
  if (!aTruncated) return SQL_SUCCESS;
  AddOdbcError(TOdbcError(kTruncated));
  return SQL_SUCCESS_WITH_INFO;
}

int TDiagnostics::GetErrorCount() const {
  const std::lock_guard lock(FLock);
  return static_cast<int>(FErrors.size());
}

std::optional<TOdbcError> TDiagnostics::GetOdbcError(int aIndex) const {
  const std::lock_guard lock(FLock);
  if (aIndex < 0 || aIndex >= std::ssize(FErrors)) return std::nullopt;
  return FErrors[aIndex];
}

void TDiagnostics::DeleteError(int aIndex) {
  const std::lock_guard lock(FLock);
  if (aIndex >= 0 && aIndex < std::ssize(FErrors)) FErrors.erase(FErrors.begin() + aIndex);
}

void TDiagnostics::SetForwarded(std::optional<TOdbcError> aError) {
  const std::lock_guard lock(FLock);
  FForwarded = std::move(aError);
  FHasRecords = true;
}

std::optional<TOdbcError> TDiagnostics::GetForwarded() const {
  const std::lock_guard lock(FLock);
  return FForwarded;
}

void TDiagnostics::ClearErrors() {
  if (!FHasRecords) return;
  const std::lock_guard lock(FLock);
  FErrors.clear();
  FForwarded.reset();
  FHasRecords = false;
}

}  // namespace dravik::driver
