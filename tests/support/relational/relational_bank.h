#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/providers/database/connection_pool.h"
#include "tests/support/engine/test_engine.h"
#include "tests/support/relational/stand_in_database.h"

namespace dravik::test {

struct TRelationalBankOptions {
  TSchemaOptions FSchema;
  bool FCompression = false;  // Oracle's stored procedures
  samples::TBankOptions FBank;
  std::string FSettings;  // lines of "config.ini"
};

// An engine whose data source "BANK" is the sample bank in a stand-in database.
class TRelationalBank {
 public:
  explicit TRelationalBank(const TRelationalBankOptions& aOptions = {});

  const samples::TTable& Table(std::string_view aName) const { return FBank.Table(aName); }
  TStandInDatabase& Database() { return FDatabase; }
  TTestEngine& Engine() { return FEngine; }

  TAlias Alias() { return FEngine.Engine().AliasList().Find("BANK").value(); }
  // A new one, connected, without a default company.
  std::unique_ptr<IProvider> Provider() { return FEngine.Engine().ProviderList().Get("BANK"); }

 private:
  samples::TBank FBank;
  TStandInDatabase FDatabase;
  std::optional<TConnectionPool> FPool;  // is made after the engine, whose bus it needs, and ends after it
  TTestEngine FEngine;
};

}  // namespace dravik::test
