#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/odbc/connection.h"

namespace dravik {

// The value of a "?".
using TOdbcParameter = std::variant<std::string, std::int64_t>;

struct TOdbcColumn {
  std::string FName;
  int FSqlType = 0;         // an SQL_ type constant
  std::uint64_t FSize = 0;  // characters, digits or bytes; 0 when unknown
  int FScale = 0;

  bool IsBinary() const;
};

enum class TOdbcCursor { ocForwardOnly, ocKeyset, ocDynamic, ocStatic };

// An argument of a catalogue call; nothing stands for "any". As in ODBC, "_" and "%" are wildcards.
using TOdbcName = std::optional<std::string>;

// Runs statements on a connection and reads their rows, front to back:
//   TOdbcStatement rows(connection);
//   rows.Execute("select recid, xmlrecord from t where recid = ?", {id});
//   while (rows.Next()) Use(rows.Text(0), rows.Text(1));
// Failures raise EOdbcError. For one thread at a time; only Cancel may be called from another.
class TOdbcStatement {
 public:
  // A stop request on aStop acts as Cancel.
  explicit TOdbcStatement(TOdbcConnection& aConnection, std::stop_token aStop = {});
  ~TOdbcStatement();

  // Wishes for the next Execute; 0 is no limit. The row limit holds even when the driver ignores it.
  void SetTimeout(std::chrono::seconds aLimit);
  void SetMaxRows(std::size_t aCount);
  // A scrollable cursor brings aFetchSize rows at a time.
  void SetCursor(TOdbcCursor aCursor, std::size_t aFetchSize = 1);

  // Afterwards the first result that has columns, if there is one, is ready to be read.
  void Execute(std::string_view aSql, const std::vector<TOdbcParameter>& aParameters = {});

  // The catalogue calls of ODBC, whose results have the columns that the standard gives them.
  void Catalogs();
  void Tables(const TOdbcName& aCatalog);
  void Procedures(const TOdbcName& aCatalog);
  void TypeInfo();
  void TableColumns(const TOdbcName& aCatalog, const TOdbcName& aSchema, const std::string& aTable);
  void Statistics(const TOdbcName& aCatalog, const TOdbcName& aSchema, const std::string& aTable);
  void PrimaryKeys(const TOdbcName& aCatalog, const TOdbcName& aSchema, const std::string& aTable);
  void ProcedureColumns(const TOdbcName& aCatalog, const TOdbcName& aSchema, const std::string& aProcedure);

  // Empty after a statement without rows.
  const std::vector<TOdbcColumn>& Columns() const { return FColumns; }

  // Whether a row has arrived. It is read whole, large objects included.
  bool Next();
  // Columns count from 0. The bytes of a binary column, the UTF-8 text of any other; empty for NULL.
  // Valid until the next row.
  std::string_view Text(std::size_t aColumn) const {
    const TCell& cell = FCells.at(aColumn);
    return {FRow.data() + cell.FStart, cell.FLength};
  }
  bool IsNull(std::size_t aColumn) const { return FCells.at(aColumn).FNull; }

  // Passes over the rest of a batch, whose later statements report their errors no earlier.
  void Finish();

  // The warnings and printed messages that have come with the results so far.
  const std::vector<std::string>& Messages() const { return FMessages; }

  // Returns at once. The running call, and every later one, raises an error whose IsCancellation is true.
  void Cancel();

 private:
  struct TCell {
    std::size_t FStart = 0;
    std::size_t FLength = 0;
    bool FNull = true;
  };

  bool Call(const std::function<short()>& aCall);
  void Open(const std::function<short()>& aCall);
  template <typename TNarrowFunction, typename TWideFunction, typename... TRest>
  void OpenCatalog(TNarrowFunction aNarrow, TWideFunction aWide, const TOdbcName& aCatalog,
                   const TOdbcName& aSchema, const TOdbcName& aName, TRest... aRest);
  bool NextResult();
  void Describe();
  bool Advance();
  void ReadCell(std::size_t aColumn);
  template <typename TBuffer>
  bool ReadValue(std::size_t aColumn, short aType, TBuffer& aBuffer, std::size_t& aUsed);
  void KeepCancelling(const std::stop_token& aStop);

  TOdbcConnection& FConnection;
  TOdbcHandle FHandle;
  std::vector<TOdbcColumn> FColumns;
  std::vector<TCell> FCells;
  std::string FRow;  // the cells' bytes lie in its first FRowLength bytes
  std::size_t FRowLength = 0;
  std::u16string FWideValue;
  std::size_t FMaxRows = 0;
  std::size_t FRowCount = 0;
  std::size_t FBlockRows = 0;  // set by the driver, when it fetches several rows at a time
  std::size_t FBlockRow = 0;
  bool FMoreResults = false;
  std::vector<std::string> FMessages;

  std::mutex FCancelLock;  // guards the three below
  bool FInCall = false;
  bool FCancelled = false;
  std::jthread FCanceller;
  std::stop_callback<std::function<void()>> FOnStop;
};

}  // namespace dravik
