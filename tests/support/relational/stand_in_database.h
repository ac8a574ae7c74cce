#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite.h"
#include "server/providers/database/connection.h"
#include "tests/support/relational/t24_schema.h"

namespace dravik::test {

// An Oracle or SQL Server database that holds the sample bank in its schema "T24", and really executes what
// it is sent. It must outlive its connections. Safe to call from any thread.
class TStandInDatabase {
 public:
  struct TStatement {
    int FConnection;  // they are numbered from 1 as they are opened
    std::string FSql;
  };
  // Runs on the caller's thread, and may wait, change the database or raise.
  using THook = std::function<void(const std::stop_token& aStop)>;

  explicit TStandInDatabase(const samples::TBank& aBank, const TSchemaOptions& aOptions = {});

  TDbConnector Connector();

  // Behind the providers' backs, in SQLite's own SQL: the first column of each row.
  std::vector<std::string> Run(std::string_view aSql);
  // Adds a record to a table that holds XML.
  void AddRecord(std::string_view aDBName, const samples::TRecord& aRecord);

  // Each of these two replaces the one set before.
  void BeforeStatement(std::string aPiece, THook aHook);
  // The next aTimes statements that contain aPiece give aRows rows, and then their connections break.
  void BreakLink(std::string aPiece, std::size_t aRows, int aTimes = 1);

  // What has been sent so far that contains aPiece.
  std::vector<TStatement> Statements(std::string_view aPiece) const;
  TOdbcAttributes LastLogin() const;
  int ConnectionsOpened() const { return FOpened; }
  int ConnectionsOpen() const { return FOpen; }

 private:
  class TConnection;
  struct TResult;

  TResult Execute(const TStatement& aStatement, const TDbParams& aParams, const std::stop_token& aStop);
  TResult RunTranslated(const std::string& aSql, const TDbParams& aParams);

  const TDialect FDialect;
  std::atomic<int> FOpened = 0;
  std::atomic<int> FOpen = 0;

  mutable std::mutex FLock;  // guards what follows
  TSqliteDatabase FDatabase = TSqliteDatabase::InMemory();
  std::vector<TStatement> FStatements;
  TOdbcAttributes FLastLogin;
  std::string FHookPiece;
  THook FHook;
  std::string FBreakPiece;
  std::size_t FRowsBeforeBreak = 0;
  int FBreaksLeft = 0;
};

}  // namespace dravik::test
