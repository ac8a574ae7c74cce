#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/odbc/result/column.h"
#include "driver/odbc/result/result_file.h"
#include "driver/odbc/sqlite/sqlite_handles.h"

namespace dravik::driver {

// What a statement is reading at the moment, one row at a time, and the file behind it.
//
// Each has an in-memory database of its own. The SQLite ODBC driver streams only one result for a connection
// and loads any other whole; SQLite attaches at most ten files, and detaches none while another is being
// read.
class TResultSet {
 public:
  explicit TResultSet(TSqliteEnvironment& aEnvironment);
  ~TResultSet() { Clear(); }

  // Replaces what was there, and owns the file from the call on.
  SQLRETURN OpenFile(std::filesystem::path aFile, const std::string& aOrderClause);
  // Reads the file of OpenFile once more from its start.
  SQLRETURN Reopen();
  // Ends the reading; the file and the columns stay.
  SQLRETURN CloseCursor();
  // Deletes the file. The columns stay, for an application that asks for them after the last row.
  void ReleaseFile() noexcept;
  void Clear() noexcept;

  bool IsOpen() const { return FIsOpen; }
  bool HasAttachedFile() const { return !FDBName.empty(); }
  const std::vector<TColumn>& Columns() const { return FColumns; }
  // From 1. Refuses any other number.
  const TColumn& Column(SQLUSMALLINT aNumber) const;

  // The one on the in-memory database.
  const TSqliteHandle& Statement() const { return FMemory.Statement(); }
  // The one whose attributes last as long as this object.
  const TSqliteHandle& LastingStatement() const { return FMemory.Statement(); }

  SQLRETURN Next();
  // Only a result that was loaded whole can be scrolled and counted.
  bool IsScrollable() const { return FIsScrollable; }
  SQLRETURN MoveTo(SQLLEN aRow);
  SQLLEN RowCount() const;

 private:
  SQLRETURN Opened(SQLRETURN aResult);

  std::optional<TResultFile> FFile;
  std::vector<TFileColumn> FFileColumns;
  TSqliteCursor FMemory;
  std::string FDBName;  // under which FFile is attached to FMemory
  std::string FQuery;
  std::vector<TColumn> FColumns;
  bool FIsOpen = false;
  bool FIsScrollable = false;
};

}  // namespace dravik::driver
