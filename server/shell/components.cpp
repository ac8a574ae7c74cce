#include "server/shell/components.h"

#include "server/host/jbase_provider.h"
#include "server/providers/mssql/mssql_provider.h"
#include "server/providers/oracle/oracle_provider.h"

namespace dravik {

TServerComponents::TServerComponents(TFoundation& aFoundation)
    : FConfig(aFoundation.ServerConfig()),
      FEventBus(aFoundation.EventBus()),
      FConnectionPool(aFoundation.EventBus()),
      FCoreClients(FConfig.ConfigFolder()),
      FEngine(aFoundation) {
  RegisterServerComponents();
}

void TServerComponents::RegisterServerComponents() {
  RegisterJbaseProvider(ProviderList(), FCoreClients);
  RegisterOracleProvider(ProviderList(), FConnectionPool);
  RegisterMSSQLProvider(ProviderList(), FConnectionPool);
}

}  // namespace dravik
