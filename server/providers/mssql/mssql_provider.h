#pragma once

#include "server/providers/database/connection_pool.h"
#include "server/providers/provider_list.h"

namespace dravik {

// Serves the data sources of type "MSSQL": T24 in SQL Server, reached through FreeTDS. The host is
// server[:port]/database. aPool must outlive the providers.
void RegisterMSSQLProvider(TProviderList& aProviders, TConnectionPool& aPool,
                           TDbConnector aConnector = ConnectThroughOdbc);

}  // namespace dravik
