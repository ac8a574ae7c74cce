#include "server/providers/database/connection.h"

#include <algorithm>

#include "platform/odbc/statement.h"

namespace dravik {
namespace {

constexpr std::chrono::seconds kLoginTimeout(15);

// Oracle's driver reports a lost session under the general state HY000.
constexpr std::string_view kLostSession[] = {"ORA-00028", "ORA-01012", "ORA-02396",
                                             "ORA-03113", "ORA-03114", "ORA-03135"};

bool NamesLostSession(std::string_view aMessage) {
  return std::ranges::any_of(kLostSession, [&](auto code) { return aMessage.find(code) != aMessage.npos; });
}

// Runs aCall, and tells the failures that cost the connection from the others.
template <typename TCall>
auto Classified(const TOdbcConnection& aConnection, TCall aCall) {
  try {
    return aCall();
  } catch (const EOdbcError& error) {
    // After a cancel, an answer may still be on its way.
    if (error.IsLinkError() || error.IsCancellation() || NamesLostSession(error.what()) ||
        aConnection.IsDead()) {
      throw EDatabaseLinkError(error.what());
    }
    throw EDatabaseError(error.what());
  }
}

class TOdbcRows final : public IDbRows {
 public:
  TOdbcRows(TOdbcConnection& aConnection, const std::string& aSql, const TDbParams& aParams,
            std::stop_token aStop)
      : FConnection(aConnection), FStatement(aConnection, std::move(aStop)) {
    FStatement.Execute(aSql, {aParams.begin(), aParams.end()});
    for (const TOdbcColumn& column : FStatement.Columns()) {
      FColumns.push_back({column.FName, column.FSize, column.IsBinary()});
    }
  }

  const std::vector<TDbColumn>& Columns() const override { return FColumns; }
  std::string_view Value(std::size_t aColumn) const override { return FStatement.Text(aColumn); }

  bool Next() override {
    return Classified(FConnection, [this] {
      if (FStatement.Next()) return true;
      // An error that broke the rows off may be reported only behind them.
      FStatement.Finish();
      return false;
    });
  }

 private:
  const TOdbcConnection& FConnection;
  TOdbcStatement FStatement;
  std::vector<TDbColumn> FColumns;
};

class TOdbcDatabase final : public IDbConnection {
 public:
  explicit TOdbcDatabase(const TOdbcAttributes& aAttributes)
      : FConnection(OdbcConnectionString(aAttributes), kLoginTimeout) {}

  std::unique_ptr<IDbRows> Query(const std::string& aSql, const TDbParams& aParams,
                                 std::stop_token aStop) override {
    return Classified(FConnection,
                      [&] { return std::make_unique<TOdbcRows>(FConnection, aSql, aParams, aStop); });
  }

  void Execute(const std::string& aSql, std::stop_token aStop) override {
    Classified(FConnection, [&] {
      TOdbcStatement statement(FConnection, aStop);
      statement.Execute(aSql);
      statement.Finish();
    });
  }

 private:
  TOdbcConnection FConnection;
};

}  // namespace

std::unique_ptr<IDbConnection> ConnectThroughOdbc(const TOdbcAttributes& aAttributes) {
  try {
    return std::make_unique<TOdbcDatabase>(aAttributes);
  } catch (const EOdbcError& error) {
    throw EDatabaseLinkError(error.what());
  }
}

}  // namespace dravik
