#include "platform/odbc/statement.h"

#include <algorithm>
#include <array>
#include <deque>

#include "platform/odbc/api.h"
#include "platform/thread.h"

namespace dravik {
namespace {

constexpr std::size_t kMaxFetchSize = 10'000;

// Enough for any value of a short column. Generosity costs: some drivers clear all the room that they are
// given.
std::size_t FirstPieceSize(const TOdbcColumn& aColumn) {
  return aColumn.FSize > 0 && aColumn.FSize < 1000 ? 4 * static_cast<std::size_t>(aColumn.FSize) + 64 : 4096;
}

EOdbcError Cancellation() {
  return EOdbcError("Operation canceled", "HY008");
}

// Holds a parameter's value for as long as the driver may read it.
class TBoundParameter {
 public:
  TBoundParameter(const TOdbcHandle& aStatement, SQLUSMALLINT aNumber, const TOdbcParameter& aValue,
                  bool aNarrow) {
    const auto bind = [&](SQLSMALLINT valueType, SQLSMALLINT sqlType, std::size_t size, void* value,
                          std::size_t bytes) {
      FLength = static_cast<SQLLEN>(bytes);
      aStatement.Check(SQLBindParameter(aStatement.Get(), aNumber, SQL_PARAM_INPUT, valueType, sqlType,
                                        std::max<std::size_t>(size, 1), 0, value, FLength, &FLength));
    };
    if (const auto* number = std::get_if<std::int64_t>(&aValue)) {
      FNumber = *number;
      bind(SQL_C_SBIGINT, SQL_BIGINT, 19, &FNumber, sizeof FNumber);
      return;
    }
    FText = std::get<std::string>(aValue);
    FWideText = UTF8ToUnicode(FText);
    // A national type would keep SQL Server from using the index of a varchar column.
    if (aNarrow || FWideText.size() == FText.size()) {
      bind(SQL_C_CHAR, IsLong() ? SQL_LONGVARCHAR : SQL_VARCHAR, FText.size(), FText.data(), FText.size());
    } else {
      bind(SQL_C_WCHAR, IsLong() ? SQL_WLONGVARCHAR : SQL_WVARCHAR, FWideText.size(), FWideText.data(),
           FWideText.size() * sizeof(char16_t));
    }
  }

 private:
  bool IsLong() const { return FWideText.size() > 4000; }

  std::int64_t FNumber = 0;
  std::string FText;
  std::u16string FWideText;
  SQLLEN FLength = 0;
};

}  // namespace

bool TOdbcColumn::IsBinary() const {
  return FSqlType == SQL_BINARY || FSqlType == SQL_VARBINARY || FSqlType == SQL_LONGVARBINARY;
}

TOdbcStatement::TOdbcStatement(TOdbcConnection& aConnection, std::stop_token aStop)
    : FConnection(aConnection),
      FHandle(SQL_HANDLE_STMT, aConnection.FHandle),
      FOnStop(std::move(aStop), [this] { Cancel(); }) {}

TOdbcStatement::~TOdbcStatement() = default;

void TOdbcStatement::SetTimeout(std::chrono::seconds aLimit) {
  SQLSetStmtAttrW(FHandle.Get(), SQL_ATTR_QUERY_TIMEOUT, AsAttribute(aLimit.count()), 0);
}

void TOdbcStatement::SetMaxRows(std::size_t aCount) {
  FMaxRows = aCount;
  SQLSetStmtAttrW(FHandle.Get(), SQL_ATTR_MAX_ROWS, AsAttribute(aCount), 0);
}

void TOdbcStatement::SetCursor(TOdbcCursor aCursor, std::size_t aFetchSize) {
  constexpr std::array kCursors = {SQL_CURSOR_FORWARD_ONLY, SQL_CURSOR_KEYSET_DRIVEN, SQL_CURSOR_DYNAMIC,
                                   SQL_CURSOR_STATIC};
  SQLSetStmtAttrW(FHandle.Get(), SQL_ATTR_CURSOR_TYPE,
                  AsAttribute(kCursors.at(static_cast<std::size_t>(aCursor))), 0);
  if (aFetchSize < 2 || aCursor == TOdbcCursor::ocForwardOnly) return;

  const auto offers = [this](SQLUSMALLINT subject, SQLUINTEGER mask) {
    SQLUINTEGER flags = 0;
    SQLGetInfoW(FConnection.FHandle.Get(), subject, &flags, sizeof flags, nullptr);
    return (flags & mask) != 0;
  };
  static_assert(sizeof FBlockRows == sizeof(SQLULEN));
  if (offers(SQL_GETDATA_EXTENSIONS, SQL_GD_BLOCK) && offers(SQL_POS_OPERATIONS, SQL_POS_POSITION) &&
      SQL_SUCCEEDED(SQLSetStmtAttrW(FHandle.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &FBlockRows, 0))) {
    SQLSetStmtAttrW(FHandle.Get(), SQL_ATTR_ROW_ARRAY_SIZE, AsAttribute(std::min(aFetchSize, kMaxFetchSize)),
                    0);
  }
}

// Every call that may wait for the database goes through here, so that it can be cancelled.
bool TOdbcStatement::Call(const std::function<short()>& aCall) {
  const auto setInCall = [this](bool inCall) {
    const std::lock_guard lock(FCancelLock);
    FInCall = inCall && !FCancelled;
    if (FCancelled) throw Cancellation();
  };
  setInCall(true);
  const SQLRETURN result = aCall();
  // Whatever the driver says: some report an interrupted read as the end of the rows.
  setInCall(false);

  if (result == SQL_SUCCESS_WITH_INFO) std::ranges::move(FHandle.Messages(), std::back_inserter(FMessages));
  return FHandle.Check(result);
}

void TOdbcStatement::Cancel() {
  const std::lock_guard lock(FCancelLock);
  if (std::exchange(FCancelled, true) || !FInCall) return;
  FCanceller = StartThread("ODBC cancel", [this](const std::stop_token& stop) { KeepCancelling(stop); });
}

// A request that overtakes the statement on its way to the database is lost, so it is repeated.
void TOdbcStatement::KeepCancelling(const std::stop_token& aStop) {
  do {
    const std::lock_guard lock(FCancelLock);
    if (!FInCall) return;
    SQLCancel(FConnection.FInterrupter ? FConnection.FInterrupter->Get() : FHandle.Get());
  } while (SleepUnlessStopped(aStop, std::chrono::milliseconds(250)));
}

void TOdbcStatement::Open(const std::function<short()>& aCall) {
  if (!FColumns.empty() || FMoreResults) SQLFreeStmt(FHandle.Get(), SQL_CLOSE);
  FColumns.clear();
  FMessages.clear();
  FMoreResults = false;
  Call(aCall);
  Describe();
}

void TOdbcStatement::Execute(std::string_view aSql, const std::vector<TOdbcParameter>& aParameters) {
  // A driver would run the text up to the NUL, which may be the statement less its condition.
  if (aSql.find('\0') != std::string_view::npos) {
    throw EOdbcError("A statement cannot hold a NUL character.", "42000");
  }
  SQLFreeStmt(FHandle.Get(), SQL_RESET_PARAMS);
  std::deque<TBoundParameter> bound;
  for (const TOdbcParameter& parameter : aParameters) {
    bound.emplace_back(FHandle, static_cast<SQLUSMALLINT>(bound.size() + 1), parameter,
                       FConnection.FNarrowValues);
  }
  InWidth(FHandle.IsNarrow(), SQLExecDirect, SQLExecDirectW, [&]<typename TChar>(TChar, auto execute) {
    TOdbcArgument<TChar> text(aSql);
    Open([&] { return execute(FHandle.Get(), text.Get(), text.Length()); });
  });
  FMoreResults = true;
  while (FColumns.empty() && NextResult()) Describe();
}

bool TOdbcStatement::NextResult() {
  FMoreResults = FMoreResults && Call([this] { return SQLMoreResults(FHandle.Get()); });
  return FMoreResults;
}

void TOdbcStatement::Finish() {
  while (NextResult()) {
  }
}

// aRest are the call's further arguments; nullptr stands for a name that is left open.
template <typename TNarrowFunction, typename TWideFunction, typename... TRest>
void TOdbcStatement::OpenCatalog(TNarrowFunction aNarrow, TWideFunction aWide, const TOdbcName& aCatalog,
                                 const TOdbcName& aSchema, const TOdbcName& aName, TRest... aRest) {
  InWidth(FHandle.IsNarrow(), aNarrow, aWide, [&]<typename TChar>(TChar, auto function) {
    TOdbcArgument<TChar> catalog(aCatalog);
    TOdbcArgument<TChar> schema(aSchema);
    TOdbcArgument<TChar> name(aName);
    Open([&] {
      return function(FHandle.Get(), catalog.Get(), catalog.Length(), schema.Get(), schema.Length(),
                      name.Get(), name.Length(), aRest...);
    });
  });
}

void TOdbcStatement::Catalogs() {
  OpenCatalog(SQLTables, SQLTablesW, SQL_ALL_CATALOGS, "", "", nullptr, 0);
}

void TOdbcStatement::Tables(const TOdbcName& aCatalog) {
  OpenCatalog(SQLTables, SQLTablesW, aCatalog, {}, {}, nullptr, 0);
}

void TOdbcStatement::Procedures(const TOdbcName& aCatalog) {
  OpenCatalog(SQLProcedures, SQLProceduresW, aCatalog, {}, {});
}

void TOdbcStatement::TypeInfo() {
  InWidth(FHandle.IsNarrow(), SQLGetTypeInfo, SQLGetTypeInfoW,
          [&](auto, auto function) { Open([&] { return function(FHandle.Get(), SQL_ALL_TYPES); }); });
}

void TOdbcStatement::TableColumns(const TOdbcName& aCatalog, const TOdbcName& aSchema,
                                  const std::string& aTable) {
  OpenCatalog(SQLColumns, SQLColumnsW, aCatalog, aSchema, aTable, nullptr, 0);
}

void TOdbcStatement::Statistics(const TOdbcName& aCatalog, const TOdbcName& aSchema,
                                const std::string& aTable) {
  OpenCatalog(SQLStatistics, SQLStatisticsW, aCatalog, aSchema, aTable, SQL_INDEX_ALL, SQL_QUICK);
}

void TOdbcStatement::PrimaryKeys(const TOdbcName& aCatalog, const TOdbcName& aSchema,
                                 const std::string& aTable) {
  OpenCatalog(SQLPrimaryKeys, SQLPrimaryKeysW, aCatalog, aSchema, aTable);
}

void TOdbcStatement::ProcedureColumns(const TOdbcName& aCatalog, const TOdbcName& aSchema,
                                      const std::string& aProcedure) {
  OpenCatalog(SQLProcedureColumns, SQLProcedureColumnsW, aCatalog, aSchema, aProcedure, nullptr, 0);
}

void TOdbcStatement::Describe() {
  constexpr SQLSMALLINT kNameLength = 1024;
  SQLSMALLINT count = 0;
  FHandle.Check(SQLNumResultCols(FHandle.Get(), &count));
  InWidth(FHandle.IsNarrow(), SQLDescribeCol, SQLDescribeColW, [&]<typename TChar>(TChar, auto describe) {
    for (SQLUSMALLINT number = 1; number <= count; ++number) {
      TChar name[kNameLength + 1] = {};
      SQLSMALLINT length = 0;
      SQLSMALLINT type = 0;
      SQLULEN size = 0;
      SQLSMALLINT scale = 0;
      SQLSMALLINT nullable = 0;
      FHandle.Check(
          describe(FHandle.Get(), number, name, kNameLength, &length, &type, &size, &scale, &nullable));
      FColumns.push_back({FromBuffer(name), type, static_cast<SQLLEN>(size) < 0 ? 0 : size, scale});
    }
  });
  FCells.assign(FColumns.size(), {});
  FRowCount = FBlockRows = FBlockRow = 0;
}

bool TOdbcStatement::Advance() {
  if (FBlockRow >= FBlockRows) {
    FBlockRow = 0;
    if (!Call([this] { return SQLFetch(FHandle.Get()); })) return false;
  }
  ++FBlockRow;
  if (FBlockRows > 1) FHandle.Check(SQLSetPos(FHandle.Get(), FBlockRow, SQL_POSITION, SQL_LOCK_NO_CHANGE));
  return true;
}

bool TOdbcStatement::Next() {
  if (FColumns.empty() || (FMaxRows > 0 && FRowCount == FMaxRows) || !Advance()) return false;
  ++FRowCount;
  FRowLength = 0;
  for (std::size_t column = 0; column < FColumns.size(); ++column) ReadCell(column);
  return true;
}

void TOdbcStatement::ReadCell(std::size_t aColumn) {
  TCell& cell = FCells[aColumn];
  cell.FStart = FRowLength;
  if (FColumns[aColumn].IsBinary()) {
    cell.FNull = !ReadValue(aColumn, SQL_C_BINARY, FRow, FRowLength);
  } else if (FConnection.FNarrowValues) {
    cell.FNull = !ReadValue(aColumn, SQL_C_CHAR, FRow, FRowLength);
  } else {
    std::size_t length = 0;
    cell.FNull = !ReadValue(aColumn, SQL_C_WCHAR, FWideValue, length);
    FRow.resize(FRowLength);
    FRow += UnicodeToUTF8({FWideValue.data(), length});
    FRowLength = FRow.size();
  }
  cell.FLength = FRowLength - cell.FStart;
}

// Appends the value behind the first aUsed units of aBuffer, in as many pieces as it takes. False for NULL.
template <typename TBuffer>
bool TOdbcStatement::ReadValue(std::size_t aColumn, short aType, TBuffer& aBuffer, std::size_t& aUsed) {
  constexpr std::size_t kUnit = sizeof(typename TBuffer::value_type);
  const std::size_t terminator = aType == SQL_C_BINARY ? 0 : 1;
  for (std::size_t wanted = FirstPieceSize(FColumns[aColumn]);;) {
    if (aBuffer.size() < aUsed + wanted) aBuffer.resize(aUsed + wanted);
    SQLLEN left = 0;
    const SQLRETURN result = SQLGetData(FHandle.Get(), static_cast<SQLUSMALLINT>(aColumn + 1), aType,
                                        aBuffer.data() + aUsed, static_cast<SQLLEN>(wanted * kUnit), &left);
    if (result != SQL_SUCCESS && !FHandle.Check(result)) return true;
    if (left == SQL_NULL_DATA) return false;

    const std::size_t room = wanted - terminator;
    const std::size_t units = static_cast<std::size_t>(left) / kUnit;
    if (left != SQL_NO_TOTAL && units <= room) {
      aUsed += units;
      return true;
    }
    aUsed += room;
    wanted = left == SQL_NO_TOTAL ? 2 * wanted : units - room + terminator;
  }
}

}  // namespace dravik
