#pragma once

#include <cxxabi.h>

#include <exception>
#include <string_view>

#include "driver/odbc/handles/abstract_odbc.h"

// No exception may reach the application, which is C as far as we know. Entry points never call each other by
// their exported names: the driver manager exports the same ones, and would get the call.
namespace dravik::driver {

// Every call but the diagnostic ones begins by dropping the handle's records, so that what the application
// reads is about its last call.
struct TGuardPolicy {
  std::string_view FState;  // for an exception that brings none
  bool FClears = true;
  bool FHoldsReference = true;
};

constexpr TGuardPolicy kPlainPolicy{"HY000"};
constexpr TGuardPolicy kClearingPolicy = kPlainPolicy;
// SQLCancel runs beside the call that it cancels, whose records these are; it clears them itself when there
// is none.
constexpr TGuardPolicy kCancelPolicy{"HY000", false};
constexpr TGuardPolicy kConnectPolicy{"28000"};
constexpr TGuardPolicy kExecutePolicy{"42000", true};
constexpr TGuardPolicy kFetchPolicy = kExecutePolicy;
// Called for every value, where counting references would take a tenth of the time; and it never waits, so no
// other thread has cause to free the handle under it.
constexpr TGuardPolicy kGetDataPolicy{"HY000", true, false};
constexpr TGuardPolicy kCataloguePolicy = kPlainPolicy;
// A descriptor is part of its statement, which the application must not free during the call.
constexpr TGuardPolicy kDescriptorPolicy{"HY000", true, false};
constexpr TGuardPolicy kFreeStmtPolicy = kPlainPolicy;

// Turns the exception that is being handled into a record.
void RecordCurrentException(TDiagnostics& aDiagnostics, std::string_view aState) noexcept;

// For the calls that have no place for a record, or must not touch the records.
template <typename TWork>
SQLRETURN Unrecorded(TWork&& aWork) {
  try {
    return aWork();
  } catch (const abi::__forced_unwind&) {
    throw;  // the application is cancelling this thread; the C library aborts when that is swallowed
  } catch (...) {
    return SQL_ERROR;
  }
}

// Runs aWork on the object behind aHandle, which stays alive for that long. Work that returns nothing
// succeeds.
template <typename THandle, typename TWork>
SQLRETURN Guarded(SQLHANDLE aHandle, const TGuardPolicy& aPolicy, TWork&& aWork) {
  if (!aHandle) return SQL_INVALID_HANDLE;
  auto* handle = static_cast<THandle*>(static_cast<TAbstractOdbc*>(aHandle));
  const auto reference = aPolicy.FHoldsReference ? handle->shared_from_this() : nullptr;
  try {
    if (aPolicy.FClears) handle->Diagnostics().ClearErrors();
    if constexpr (std::is_void_v<decltype(aWork(*handle))>) {
      aWork(*handle);
      return SQL_SUCCESS;
    } else {
      return aWork(*handle);
    }
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
    RecordCurrentException(handle->Diagnostics(), aPolicy.FState);
    return SQL_ERROR;
  }
}

// Answers "HYC00".
SQLRETURN Refuse(SQLHANDLE aHandle);
// Answers SQL_SUCCESS, having done nothing but what every call does.
SQLRETURN DoNothing(SQLHANDLE aHandle);

// Frees a handle of any kind.
SQLRETURN FreeHandle(SQLHANDLE aHandle);

}  // namespace dravik::driver
