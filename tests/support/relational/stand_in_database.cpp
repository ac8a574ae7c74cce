#include "tests/support/relational/stand_in_database.h"

#include <optional>
#include <utility>

#include "platform/ascii.h"
#include "tests/support/engine/memory_provider.h"
#include "tests/support/relational/procedures.h"

namespace dravik::test {

struct TStandInDatabase::TResult {
  std::vector<TDbColumn> FColumns;
  std::vector<std::vector<std::string>> FRows;
  std::optional<std::size_t> FRowsBeforeBreak;
};

class TStandInDatabase::TConnection final : public IDbConnection {
 public:
  explicit TConnection(TStandInDatabase& aDatabase) : FDatabase(aDatabase), FNumber(++aDatabase.FOpened) {
    ++FDatabase.FOpen;
  }
  ~TConnection() override { --FDatabase.FOpen; }

  std::unique_ptr<IDbRows> Query(const std::string& aSql, const TDbParams& aParams,
                                 std::stop_token aStop) override {
    if (FBusy) throw EDatabaseError("Connection is busy with results for another command");
    if (FBroken) throw EDatabaseLinkError("ORA-03114: not connected to ORACLE");
    return std::make_unique<TRows>(*this, FDatabase.Execute({FNumber, aSql}, aParams, aStop), aStop);
  }

  void Execute(const std::string& aSql, std::stop_token aStop) override { Query(aSql, {}, aStop)->Next(); }

 private:
  class TRows final : public IDbRows {
   public:
    TRows(TConnection& aConnection, TResult aResult, std::stop_token aStop)
        : FConnection(aConnection), FResult(std::move(aResult)), FStop(std::move(aStop)) {
      FConnection.FBusy = true;
    }
    ~TRows() override { FConnection.FBusy = false; }

    const std::vector<TDbColumn>& Columns() const override { return FResult.FColumns; }
    std::string_view Value(std::size_t aColumn) const override {
      return FResult.FRows.at(FGiven - 1).at(aColumn);
    }

    bool Next() override {
      if (FStop.stop_requested()) throw EDatabaseLinkError("Operation canceled");
      if (FResult.FRowsBeforeBreak == FGiven) {
        FConnection.FBroken = true;
        throw EDatabaseLinkError("ORA-03113: end-of-file on communication channel");
      }
      return ++FGiven <= FResult.FRows.size();
    }

   private:
    TConnection& FConnection;
    const TResult FResult;
    const std::stop_token FStop;
    std::size_t FGiven = 0;
  };

  TStandInDatabase& FDatabase;
  const int FNumber;
  bool FBusy = false;
  bool FBroken = false;
};

TStandInDatabase::TStandInDatabase(const samples::TBank& aBank, const TSchemaOptions& aOptions)
    : FDialect(aOptions.FDialect) {
  AddDialectFunctions(FDialect, FDatabase);
  CreateT24Schema(aBank, aOptions, FDatabase);
}

TDbConnector TStandInDatabase::Connector() {
  return [this](const TOdbcAttributes& login) {
    const std::lock_guard lock(FLock);
    FLastLogin = login;
    return std::make_unique<TConnection>(*this);
  };
}

TStandInDatabase::TResult TStandInDatabase::Execute(const TStatement& aStatement, const TDbParams& aParams,
                                                    const std::stop_token& aStop) {
  const std::string& sql = aStatement.FSql;
  std::unique_lock lock(FLock);
  FStatements.push_back(aStatement);
  const THook hook = ContainsText(sql, FHookPiece) ? FHook : nullptr;
  lock.unlock();
  if (hook) hook(aStop);
  if (aStop.stop_requested()) throw EDatabaseLinkError("Operation canceled");

  const std::string translated = TranslateToSqlite(FDialect, sql);
  lock.lock();
  try {
    TResult result = RunTranslated(translated, aParams);
    if (sql.starts_with("begin ")) CallProcedure(std::exchange(result.FRows, {}).at(0), FDatabase);
    if (FBreaksLeft > 0 && ContainsText(sql, FBreakPiece)) {
      --FBreaksLeft;
      result.FRowsBeforeBreak = std::min(FRowsBeforeBreak, result.FRows.size());
    }
    return result;
  } catch (const Exception& error) {
    throw EDatabaseError("{} in: {}", error.what(), sql);
  }
}

TStandInDatabase::TResult TStandInDatabase::RunTranslated(const std::string& aSql, const TDbParams& aParams) {
  TSqliteStatement statement = FDatabase.Prepare(aSql);
  for (int number = 0; const std::string& value : aParams) statement.BindText(++number, value);
  TResult result;
  for (int column = 0; column < statement.ColumnCount(); ++column) {
    result.FColumns.push_back({.FName = statement.ColumnName(column),
                               .FIsBinary = SameText(statement.DeclaredType(column), "blob")});
  }
  while (statement.Step()) {
    auto& row = result.FRows.emplace_back();
    for (int column = 0; column < statement.ColumnCount(); ++column) row.emplace_back(statement.Text(column));
  }
  return result;
}

std::vector<std::string> TStandInDatabase::Run(std::string_view aSql) {
  const std::lock_guard lock(FLock);
  std::vector<std::string> values;
  for (const auto& row : RunTranslated(std::string(aSql), {}).FRows) values.push_back(row.at(0));
  return values;
}

void TStandInDatabase::AddRecord(std::string_view aDBName, const samples::TRecord& aRecord) {
  const std::lock_guard lock(FLock);
  RunTranslated(fmt::format("insert into T24.{} (RECID, XMLRECORD) values (?, ?)", aDBName),
                {aRecord.FId, AsXml(aRecord)});
}

void TStandInDatabase::BeforeStatement(std::string aPiece, THook aHook) {
  const std::lock_guard lock(FLock);
  FHookPiece = std::move(aPiece);
  FHook = std::move(aHook);
}

void TStandInDatabase::BreakLink(std::string aPiece, std::size_t aRows, int aTimes) {
  const std::lock_guard lock(FLock);
  FBreakPiece = std::move(aPiece);
  FRowsBeforeBreak = aRows;
  FBreaksLeft = aTimes;
}

std::vector<TStandInDatabase::TStatement> TStandInDatabase::Statements(std::string_view aPiece) const {
  const std::lock_guard lock(FLock);
  std::vector<TStatement> found = FStatements;
  std::erase_if(found, [&](const TStatement& statement) { return !ContainsText(statement.FSql, aPiece); });
  return found;
}

TOdbcAttributes TStandInDatabase::LastLogin() const {
  const std::lock_guard lock(FLock);
  return FLastLogin;
}

}  // namespace dravik::test
