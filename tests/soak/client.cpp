#include "tests/soak/client.h"

#include <algorithm>
#include <array>

#include "platform/odbc/api.h"
#include "platform/odbc/error.h"
#include "platform/thread.h"

namespace dravik::soak {
namespace {

constexpr int kTableNameColumn = 3;
constexpr int kColumnNameColumn = 4;

std::string Difference(const TRows& aExpected, const TRows& aFound) {
  const auto [expected, found] = std::ranges::mismatch(aExpected, aFound);
  if (expected == aExpected.end() && found == aFound.end()) return "";
  return fmt::format("{} rows for {}; row {} is \"{}\" for \"{}\"", aFound.size(), aExpected.size(),
                     found - aFound.begin() + 1, found == aFound.end() ? "" : *found,
                     expected == aExpected.end() ? "" : *expected);
}

}  // namespace

TOutcome TClient::Run(const TQuery& aQuery, std::optional<std::chrono::milliseconds> aCancelAfter) {
  TOutcome outcome;
  try {
    if (!FConnection) Connect();
    if (!FStatement) FStatement.emplace(SQL_HANDLE_STMT, *FConnection);
    SQLFreeStmt(FStatement->Get(), SQL_CLOSE);
    std::jthread canceller;
    if (aCancelAfter) {
      canceller = StartThread("Cancel", [&](const std::stop_token& stop) {
        outcome.FWasCancelled = SleepUnlessStopped(stop, *aCancelAfter);
        if (outcome.FWasCancelled) SQLCancel(FStatement->Get());
      });
    }
    Open(aQuery);
    outcome.FFault = FindFault(aQuery);
  } catch (const EOdbcError& error) {
    outcome.FError = fmt::format("{} {}", error.SqlState(), error.what());
  }
  return outcome;
}

void TClient::Connect() {
  TOdbcHandle connection(SQL_HANDLE_DBC, FEnvironment);
  TOdbcArgument<SQLWCHAR> text(FConnectionString);
  connection.Check(SQLDriverConnectW(connection.Get(), nullptr, text.Get(), SQL_NTS, nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT));
  FConnection.emplace(std::move(connection));
}

void TClient::Disconnect() {
  FreeStatement();
  if (FConnection) SQLDisconnect(FConnection->Get());
  FConnection.reset();
}

void TClient::Open(const TQuery& aQuery) {
  const TOdbcHandle& statement = *FStatement;
  TOdbcArgument<SQLWCHAR> text(aQuery.FText);
  switch (aQuery.FCall) {
    case TCall::caExecute:
      statement.Check(SQLExecDirectW(statement.Get(), text.Get(), SQL_NTS));
      break;
    case TCall::caPrepare:
      statement.Check(SQLPrepareW(statement.Get(), text.Get(), SQL_NTS));
      statement.Check(SQLExecute(statement.Get()));
      break;
    case TCall::caTables:
      statement.Check(SQLTablesW(statement.Get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
      break;
    case TCall::caColumns:
      statement.Check(SQLColumnsW(statement.Get(), nullptr, 0, nullptr, 0, text.Get(), SQL_NTS, nullptr, 0));
      break;
  }
}

std::string TClient::FindFault(const TQuery& aQuery) {
  SQLLEN count = 0;
  FStatement->Check(SQLRowCount(FStatement->Get(), &count));
  std::string fault = Difference(aQuery.FRows, Fetch(aQuery.FCall));
  const bool isCounted = aQuery.FCall == TCall::caExecute || aQuery.FCall == TCall::caPrepare;
  if (fault.empty() && isCounted && count != std::ssize(aQuery.FRows)) {
    fault = fmt::format("the row count is {} for {}", count, aQuery.FRows.size());
  }
  return fault;
}

TRows TClient::Fetch(TCall aCall) {
  const TOdbcHandle& statement = *FStatement;
  std::vector<std::pair<int, bool>> columns;  // its number, and whether it holds floats
  if (aCall == TCall::caTables || aCall == TCall::caColumns) {
    columns.emplace_back(aCall == TCall::caTables ? kTableNameColumn : kColumnNameColumn, false);
  } else {
    SQLSMALLINT count = 0;
    statement.Check(SQLNumResultCols(statement.Get(), &count));
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
      SQLLEN type = 0;
      statement.Check(
          SQLColAttributeW(statement.Get(), column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type));
      columns.emplace_back(column, type == SQL_DOUBLE);
    }
  }

  TRows rows;
  while (statement.Check(SQLFetch(statement.Get()))) {
    std::string& row = rows.emplace_back();
    for (const auto& [column, isFloat] : columns) row.append(Value(column, isFloat)).push_back('|');
  }
  if (aCall == TCall::caTables) std::ranges::sort(rows);
  return rows;
}

std::string TClient::Value(int aColumn, bool aIsFloat) {
  std::array<char, 512> text{};
  double number = 0;
  SQLLEN length = 0;
  FStatement->Check(
      aIsFloat ? SQLGetData(FStatement->Get(), aColumn, SQL_C_DOUBLE, &number, 0, &length)
               : SQLGetData(FStatement->Get(), aColumn, SQL_C_CHAR, text.data(), text.size(), &length));
  if (length == SQL_NULL_DATA) return std::string(kNull);
  return aIsFloat ? FloatText(number) : text.data();
}

}  // namespace dravik::soak
