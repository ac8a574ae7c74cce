#pragma once

#include "driver/odbc/base/odbc_buffer.h"
#include "protocol/services/odbc_api.h"

namespace dravik::driver {

// SQLGetInfo for the information types that are about this driver and its server, not about SQLite. False,
// and nothing written, for any other.
bool AnswerDriverInfo(SQLUSMALLINT aInfoType, const TConnectAnswer& aServerInfo, const TTextBuffer& aValue,
                      SQLSMALLINT* aLength);

}  // namespace dravik::driver
