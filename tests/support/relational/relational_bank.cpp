#include "tests/support/relational/relational_bank.h"

#include "server/providers/mssql/mssql_provider.h"
#include "server/providers/oracle/oracle_provider.h"

namespace dravik::test {

TRelationalBank::TRelationalBank(const TRelationalBankOptions& aOptions)
    : FBank(aOptions.FBank),
      FDatabase(FBank, aOptions.FSchema),
      FEngine(aOptions.FSettings + "\nOracleLibPath64=client\n") {
  // Only looked for: the stand-in loads no driver.
  FEngine.Folder().Write("client/libsqora.so.19.1", "");
  FPool.emplace(FEngine.Foundation().EventBus());
  RegisterOracleProvider(FEngine.Engine().ProviderList(), *FPool, FDatabase.Connector());
  RegisterMSSQLProvider(FEngine.Engine().ProviderList(), *FPool, FDatabase.Connector());
  FEngine.AddAlias(TAlias()
                       .SetName("BANK")
                       .SetAliasType(aOptions.FSchema.FDialect == TDialect::dOracle ? "ORA" : "MSSQL")
                       .SetHost("db01/T24PROD")
                       .SetUser("reader")
                       .SetPassword("s3cret")
                       .AddParam("Schema", "t24")
                       .AddParam("Compression", aOptions.FCompression ? "1" : "0"));
}

}  // namespace dravik::test
