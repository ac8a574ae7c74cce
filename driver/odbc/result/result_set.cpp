#include "driver/odbc/result/result_set.h"

#include "platform/ascii.h"
#include "server/foundation/logger.h"

namespace dravik::driver {

TResultSet::TResultSet(TSqliteEnvironment& aEnvironment) : FMemory(aEnvironment, kInMemoryDatabase) {}

SQLRETURN TResultSet::OpenFile(std::filesystem::path aFile, const std::string& aOrderClause) {
  Clear();
  const std::filesystem::path& path = FFile.emplace(std::move(aFile)).Path();
  FFileColumns = FFile->ReadColumns();

  const std::string name = path.stem();
  Logger().Log(llDebug, "Attaching DB {} from {} file", name, path.string());
  FMemory.AttachDatabase(path, name);
  FDBName = name;
  // Not "*": that driver makes a text of every value that it is given, the ordering columns' too.
  std::vector<std::string> columns;
  for (const TFileColumn& column : FFileColumns) columns.push_back(QuotedStr(column.FName, '"'));
  FQuery = fmt::format("select {} from {}.Data {}", Join(columns, ", "), QuotedStr(name, '"'), aOrderClause);
  return Reopen();
}

SQLRETURN TResultSet::Reopen() {
  CloseCursor();
  return Opened(FMemory.Select(FQuery));
}

SQLRETURN TResultSet::Opened(SQLRETURN aResult) {
  FColumns.clear();
  if (!SQL_SUCCEEDED(aResult)) return aResult;

  const TSqliteHandle& statement = Statement();
  SQLSMALLINT count = 0;
  statement.Check(SqliteOdbc().SQLNumResultCols(statement.Get(), &count));
  for (SQLSMALLINT i = 0; i < count; ++i) {
    FColumns.push_back(TColumn::FromStatement(statement, i + 1));
    if (HasAttachedFile()) FColumns.back().Refine(FFileColumns.at(i));
  }
  SQLULEN cursorType = SQL_CURSOR_FORWARD_ONLY;
  statement.Check(
      SqliteOdbc().SQLGetStmtAttr(statement.Get(), SQL_ATTR_CURSOR_TYPE, &cursorType, 0, nullptr));
  FIsScrollable = cursorType != SQL_CURSOR_FORWARD_ONLY;
  FIsOpen = true;
  return aResult;
}

SQLRETURN TResultSet::CloseCursor() {
  FIsOpen = false;
  return SqliteOdbc().SQLCloseCursor(Statement().Get());
}

void TResultSet::Clear() noexcept {
  ReleaseFile();
  FColumns.clear();
}

void TResultSet::ReleaseFile() noexcept {
  FIsOpen = false;
  FMemory.DetachDatabase(FDBName);
  FDBName.clear();
  FFile.reset();
}

const TColumn& TResultSet::Column(SQLUSMALLINT aNumber) const {
  if (aNumber < 1 || aNumber > FColumns.size()) throw ERefused("07009");
  return FColumns[aNumber - 1];
}

SQLRETURN TResultSet::Next() {
  return SqliteOdbc().SQLFetch(Statement().Get());
}

SQLRETURN TResultSet::MoveTo(SQLLEN aRow) {
  return SqliteOdbc().SQLFetchScroll(Statement().Get(), SQL_FETCH_ABSOLUTE, aRow);
}

SQLLEN TResultSet::RowCount() const {
  SQLLEN count = 0;
  Check(SqliteOdbc().SQLGetDiagField(SQL_HANDLE_STMT, Statement().Get(), 0, SQL_DIAG_CURSOR_ROW_COUNT, &count,
                                     0, nullptr));
  return count;
}

}  // namespace dravik::driver
