#pragma once

#include "server/providers/database/connection_pool.h"
#include "server/providers/provider_list.h"

namespace dravik {

// A data source asks for the stored procedures, and its schema does not have them.
struct ECompressionNotConfigured : Exception {
  using Exception::Exception;
};

// Serves the data sources of type "ORA": T24 in Oracle, reached through the ODBC library of Oracle's client.
// aPool must outlive the providers.
void RegisterOracleProvider(TProviderList& aProviders, TConnectionPool& aPool,
                            TDbConnector aConnector = ConnectThroughOdbc);

}  // namespace dravik
