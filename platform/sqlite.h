#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dravik {

// Every failure of SQLite, with its own message.
struct ESqliteError : Exception {
  using Exception::Exception;
};

// A prepared statement; it must not outlive its database. Parameters count from 1, columns from 0.
class TSqliteStatement {
 public:
  explicit TSqliteStatement(sqlite3_stmt* aHandle) : FHandle(aHandle) {}

  void BindNull(int aParameter);
  void BindInteger(int aParameter, std::int64_t aValue);
  void BindFloat(int aParameter, double aValue);
  void BindText(int aParameter, std::string_view aValue);
  void BindBlob(int aParameter, std::string_view aValue);
  // Without a copy: the text must stay as it is until the statement has run.
  void BindTextInPlace(int aParameter, std::string_view aValue);

  // Whether a row has arrived.
  bool Step();
  void Reset();
  // Steps to the end and resets, ready for the next values.
  void Run();

  int ColumnCount() const;
  std::string ColumnName(int aColumn) const;
  // Empty for an expression.
  std::string DeclaredType(int aColumn) const;
  bool IsNull(int aColumn) const;
  std::int64_t Integer(int aColumn) const;
  double Float(int aColumn) const;
  // Valid until the next step; empty for NULL.
  std::string_view Text(int aColumn) const;

  sqlite3_stmt* Handle() const { return FHandle.get(); }

 private:
  struct TFinalize {
    void operator()(sqlite3_stmt* aHandle) const;
  };
  void Check(int aResult) const;

  std::unique_ptr<sqlite3_stmt, TFinalize> FHandle;
};

enum class TSqliteMode {
  smReadOnly,
  smReadWrite,  // the file must exist; an empty one is a new database
  smCreate,
};

// A connection, for one thread at a time.
class TSqliteDatabase {
 public:
  TSqliteDatabase(const std::filesystem::path& aPath, TSqliteMode aMode);
  static TSqliteDatabase InMemory();

  // Runs every statement of the text.
  void Execute(const std::string& aSql);
  // Exactly one statement; a second is an error.
  TSqliteStatement Prepare(std::string_view aSql);
  // Reports what the destructor has to swallow.
  void Close();

  sqlite3* Handle() const { return FHandle.get(); }

 private:
  struct TClose {
    void operator()(sqlite3* aHandle) const;
  };

  std::unique_ptr<sqlite3, TClose> FHandle;
};

}  // namespace dravik
