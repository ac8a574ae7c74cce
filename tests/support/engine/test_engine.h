#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/engine/engine.h"
#include "tests/support/engine/memory_provider.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

// Stands for NULL in a row.
inline const std::string kNull = "<null>";

// Each value as SQLite shows it: 12, 1.5, 100.0, 2024-06-28.
using TRow = std::vector<std::string>;
using TRows = std::vector<TRow>;

// The content of a result file, less its ordering columns.
struct TResultTable {
  std::vector<std::string> FColumns;
  std::vector<std::string> FTypes;  // as declared, in lower case
  TRows FRows;                      // in the order of the ordering columns
};

// Raises when two rows have the same ordering numbers, for their order would be left to chance.
TResultTable ReadResultFile(const std::filesystem::path& aFile);

struct TQueryResult : TResultTable {
  TJobStatus FStatus = jsUnknown;
  std::string FReason;
  bool FHasFile = false;
};

// An engine over a data folder of its own, for running SQL through any provider:
//   TTestEngine engine;
//   engine.Engine().ProviderList().Register("MSSQL", factory);
//   engine.AddAlias(TAlias().SetName("BANK").SetAliasType("MSSQL").SetHost("..."));
//   EXPECT_EQ(engine.Rows("select _ID from FBNK_SECTOR", "spu=3"), (TRows{{"1000"}, {"2000"}}));
//
// aItems are items of the connection text. They win over the defaults: the alias added last, the company BNK,
// the client "odbc" on this machine, and two threads in each pool.
class TTestEngine {
 public:
  // aSettings are lines of "config.ini".
  explicit TTestEngine(std::string_view aSettings = "");

  const TDataFolder& Folder() const { return FFolder; }
  TFoundation& Foundation() { return FFoundation; }
  TEngine& Engine() { return FEngine; }
  TJobList& Jobs() { return FEngine.JobList(); }

  void AddAlias(const TAlias& aAlias);
  // A data source, and a type of provider, of that name.
  void AddMemorySource(const std::string& aName, TMemoryTables aTables);

  // Not started. Raises what making a job raises.
  std::shared_ptr<TJob> CreateJob(std::string_view aSQL, std::string_view aItems = "", int aMaxRows = 0);
  // Started, as the client service starts it: it makes its stages on its own thread.
  std::shared_ptr<TJob> StartJob(std::string_view aSQL, std::string_view aItems = "");
  // Waits for the job, reads and deletes its file, and deletes the job.
  TQueryResult Finish(TJob& aJob);
  TQueryResult Run(std::string_view aSQL, std::string_view aItems = "", int aMaxRows = 0);
  // As Run, but raises the reason of a job that did not finish.
  TRows Rows(std::string_view aSQL, std::string_view aItems = "", int aMaxRows = 0);

  // The names in the folder for result files.
  std::vector<std::string> TempFiles() const;

 private:
  TDataFolder FFolder;
  TFoundation FFoundation;
  TEngine FEngine;
  std::string FDefaultAlias;
};

}  // namespace dravik::test
