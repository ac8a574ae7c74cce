#pragma once

#include "driver/odbc/handles/abstract_odbc.h"
#include "driver/odbc/sqlite/wide_calls.h"

namespace dravik::driver {

// An environment handle. Its attributes are the SQLite ODBC driver's, so the ODBC version that the
// application declares governs that driver too.
class TEnvironment final : public TAbstractOdbc {
 public:
  TSqliteEnvironment& SQLite() { return FSQLite; }

  SQLRETURN SQLSetEnvAttr(SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aLength) const {
    return SqliteOdbc().SQLSetEnvAttr(FSQLite.Handle().Get(), aAttribute, aValue, aLength);
  }
  SQLRETURN SQLGetEnvAttr(SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aSize,
                          SQLINTEGER* aLength) const {
    return SqliteOdbc().SQLGetEnvAttr(FSQLite.Handle().Get(), aAttribute, TNumberBuffer(aValue).Get(), aSize,
                                      aLength);
  }

 private:
  const TSqliteHandle& GetSQLiteHandle() const override { return FSQLite.Handle(); }

  TSqliteEnvironment FSQLite;
};

}  // namespace dravik::driver
