#pragma once

#include "platform/odbc/connection_string.h"
#include "server/foundation/server_config.h"
#include "server/model/alias.h"

namespace dravik {

// The login to an Oracle data source, through the newest "libsqora.so*" of the folder "OracleLibPath64", else
// through a registered Oracle driver. Raises, naming that setting, when there is neither.
TOdbcAttributes OracleLogin(const TAlias& aAlias, const TServerConfig& aConfig);

}  // namespace dravik
