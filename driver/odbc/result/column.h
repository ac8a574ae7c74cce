#pragma once

#include <sqlext.h>

#include <optional>
#include <string>

#include "driver/odbc/result/result_file.h"
#include "driver/odbc/result/sql_type.h"
#include "driver/odbc/sqlite/sqlite_handles.h"
#include "protocol/services/odbc_api.h"

namespace dravik::driver {

// A result column as the application is told of it.
struct TColumn {
  // As the SQLite ODBC driver describes it, with its text types turned into the Unicode ones.
  static TColumn FromStatement(const TSqliteHandle& aStatement, SQLUSMALLINT aNumber);
  // From the server's description of a prepared statement. Raises for a type that it does not know.
  static TColumn FromField(const TFieldDesc& aField);
  // A column of a type that the server writes.
  static TColumn OfType(std::string aName, const TSqlType& aType, SQLULEN aDeclaredSize);

  // Takes what only the file can tell: that driver cuts a name at its last dot, and does not know the
  // server's types.
  void Refine(const TFileColumn& aColumn);

  bool IsText() const { return FType == SQL_WCHAR || FType == SQL_WVARCHAR || FType == SQL_WLONGVARCHAR; }
  bool IsNumber() const;

  // The answer to SQLColAttribute and to the row descriptor's fields, for those in which we differ from that
  // driver: for a column of the server's types, every field.
  std::optional<SQLLEN> NumberAttribute(SQLUSMALLINT aField) const;
  std::optional<std::string> TextAttribute(SQLUSMALLINT aField) const;

  std::string FName;
  SQLSMALLINT FType = SQL_UNKNOWN_TYPE;
  SQLULEN FSize = 0;
  SQLSMALLINT FDecimalDigits = 0;
  SQLSMALLINT FNullable = SQL_NULLABLE;
  std::string FDeclaredType;           // known for the columns of a file
  const TSqlType* FSqlType = nullptr;  // for a column of the server's types
};

}  // namespace dravik::driver
