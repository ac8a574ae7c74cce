#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/error.h"
#include "platform/odbc/handle.h"

namespace dravik {

enum class TOdbcIsolation { oiReadUncommitted, oiReadCommitted, oiRepeatableRead, oiSerializable };

// An open connection through the driver manager; statements (platform/odbc/statement.h) run on it and must
// not outlive it. All text is UTF-8, whatever the driver and the process's locale. Failures raise EOdbcError.
// For one thread at a time.
class TOdbcConnection {
 public:
  // Never prompts. A time-out of 0 is the driver's own.
  explicit TOdbcConnection(std::string_view aConnectionString, std::chrono::seconds aLoginTimeout = {});
  TOdbcConnection(const TOdbcConnection&) = delete;
  TOdbcConnection& operator=(const TOdbcConnection&) = delete;
  // Rolls an open transaction back.
  ~TOdbcConnection();

  // Runs a statement whose rows, if any, nobody wants.
  void Execute(std::string_view aSql);

  // Whether the driver has noticed that the link is gone. Sends nothing.
  bool IsDead() const;

  // Wishes: a driver that does not offer them keeps its own way.
  void SetIsolation(TOdbcIsolation aLevel);
  void SetReadOnly();

  bool SupportsTransactions() const;
  // Outside a transaction each statement commits by itself.
  void BeginTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return FInTransaction; }

 private:
  friend class TOdbcStatement;

  void AdaptToDriver();
  void EndTransaction(short aCompletion);

  TOdbcHandle FEnvironment;
  TOdbcHandle FHandle;
  // Cancelled in place of the running statement, where that is safer.
  std::optional<TOdbcHandle> FInterrupter;
  bool FNarrowValues = false;  // the driver gives and takes values in UTF-8
  bool FInTransaction = false;
};

struct TOdbcDataSource {
  std::string FName;
  std::string FDriver;
};

// What the driver manager has registered.
std::vector<TOdbcDataSource> OdbcDataSources();
std::vector<std::string> OdbcDrivers();
// The first of those drivers that has aPiece in its name, in any case.
std::optional<std::string> FindOdbcDriver(std::string_view aPiece);

}  // namespace dravik
