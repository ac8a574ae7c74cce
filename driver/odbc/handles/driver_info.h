#pragma once

#include <optional>

#include "driver/odbc/base/diagnostics.h"
#include "driver/odbc/base/odbc_buffer.h"
#include "protocol/services/odbc_api.h"

namespace dravik::driver {

// SQLGetInfo for the information types that are about this driver and its server, not about SQLite. A text
// is handed over as the standard has it, with the warning in aDiagnostics when it is cut. Nothing, and
// nothing written, for any other type.
std::optional<SQLRETURN> AnswerDriverInfo(SQLUSMALLINT aInfoType, const TConnectAnswer& aServerInfo,
                                          const TTextBuffer& aValue, SQLSMALLINT* aLength,
                                          TDiagnostics& aDiagnostics);

}  // namespace dravik::driver
