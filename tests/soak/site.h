#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "protocol/services/admin_service.h"
#include "tests/soak/dice.h"
#include "tests/soak/sandbox.h"
#include "tests/support/bank/running_bank.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/driver/tunnel.h"
#include "tests/support/server/server_process.h"

namespace dravik::soak {

// What the server holds on to, and the files that the driver does.
struct TLevel {
  std::int64_t FMemoryKB = 0;
  std::int64_t FThreads = 0;
  std::int64_t FDescriptors = 0;
  std::int64_t FServerFiles = 0;
  std::int64_t FClientFiles = 0;
  std::int64_t FJobs = 0;
};

// All that the clients work against, in the sandbox: the bank, the server with the data sources BANK and
// kSpareAlias for it, a tunnel for remote clients, and the ODBC data sources "Local" and "Remote".
struct TSite {
  static constexpr std::string_view kSpareAlias = "SPARE";

  explicit TSite(TDice aDice);

  // Writes "aliases.json" as an operator would, by hand.
  void WriteAliases(bool aCompression) const;
  TLevel Level();

  test::TRunningBank FBank;
  test::TServerProcess FServer;
  TSmallDisk FServerDisk{FServer.TempDir()};
  test::TOdbcFiles FOdbc;  // after the other folders, which would else lie on the clients' disk
  TSmallDisk FClientDisk{FOdbc.TempDir()};
  TRestClient FAdminClient{FServer.AdminSettings()};
  std::unique_ptr<IDrvAdminService> FAdmin;
  std::atomic<bool> FCutsDownloads = false;
  test::TTunnel FTunnel;
};

}  // namespace dravik::soak
