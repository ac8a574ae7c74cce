#pragma once

#include <sqlext.h>

#include "driver/odbc/handles/abstract_odbc.h"

namespace dravik::driver {

class TStmtImpl;

// The output arguments of SQLGetDescRecW.
struct TDescRecBuffers {
  TTextBuffer FName;
  SQLSMALLINT* FNameLength;
  SQLSMALLINT* FType;
  SQLSMALLINT* FSubType;
  SQLLEN* FLength;
  SQLSMALLINT* FPrecision;
  SQLSMALLINT* FScale;
  SQLSMALLINT* FNullable;
};

// One of the four descriptors of a statement, which SQLGetStmtAttr hands out. It keeps nothing of its own: it
// answers from the statement's result and bindings, as SQLColAttribute and SQLBindCol see them. It lives as
// long as its statement, which owns it, and is called on the statement's thread.
class TDescImpl final : public TAbstractOdbc {
 public:
  enum TKind { dkAppRow, dkImpRow, dkAppParam, dkImpParam };

  TDescImpl(TStmtImpl& aStatement, TKind aKind) : FStatement(aStatement), FKind(aKind) {}

  SQLRETURN SQLGetDescFieldW(SQLSMALLINT aRecord, SQLSMALLINT aField, SQLPOINTER aValue, SQLINTEGER aSize,
                             SQLINTEGER* aLength);
  SQLRETURN SQLGetDescRecW(SQLSMALLINT aRecord, const TDescRecBuffers& aBuffers);

 protected:
  const TSqliteHandle& GetSQLiteHandle() const override;

 private:
  SQLSMALLINT Count() const;
  SQLRETURN HeaderField(SQLSMALLINT aField, SQLPOINTER aValue);
  SQLRETURN AppRowField(SQLSMALLINT aRecord, SQLSMALLINT aField, SQLPOINTER aValue);
  SQLRETURN ImpRowField(SQLSMALLINT aRecord, SQLSMALLINT aField, const TTextBuffer& aText, SQLPOINTER aValue,
                        SQLINTEGER* aLength);

  TStmtImpl& FStatement;
  const TKind FKind;
};

}  // namespace dravik::driver
