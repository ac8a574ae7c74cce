#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "driver/odbc/handles/abstract_odbc.h"
#include "driver/odbc/handles/connection.h"
#include "driver/odbc/handles/descriptor.h"
#include "driver/odbc/result/remote_job.h"
#include "driver/odbc/result/result_set.h"
#include "driver/odbc/result/row_fetcher.h"

namespace dravik::driver {

// The arguments of a catalogue function that name a table. A null pointer gives nothing.
struct TObjectName {
  struct TPart {
    const SQLWCHAR* FText;
    SQLSMALLINT FLength;
  };
  TObjectName(TPart aCatalog, TPart aSchema, TPart aTable);

  std::optional<std::string> FCatalog;
  std::optional<std::string> FSchema;
  std::optional<std::string> FTable;
};

// The output arguments of SQLDescribeColW.
struct TDescribeBuffers {
  TTextBuffer FName;
  SQLSMALLINT* FNameLength;
  SQLSMALLINT* FDataType;
  SQLULEN* FColumnSize;
  SQLSMALLINT* FDecimalDigits;
  SQLSMALLINT* FNullable;
};

// The output arguments of SQLColAttributeW and SQLColAttributesW.
struct TAttributeBuffers {
  TTextBuffer FText;
  SQLSMALLINT* FTextLength;
  SQLLEN* FNumber;
};

// A statement handle: runs its text as a job on the server and reads the files that the job delivers. For one
// thread at a time, except Cancel.
class TStmtImpl final : public TAbstractOdbc {
 public:
  explicit TStmtImpl(std::shared_ptr<TConnectionImpl> aConnection);

  TRowFetcher& Rows() { return FRows; }
  SQLHSTMT SQLiteStatement() const { return GetSQLiteHandle().Get(); }

  // Running (statement.cpp).
  void SetStatement(std::string aText);
  // Returns once the first file is there. The same text, run again with the same row limit, reads the same
  // file again.
  SQLRETURN Execute();
  SQLRETURN Prepare();
  // From any thread. The records are left to a call that this interrupts; otherwise they are this call's.
  void Cancel();
  // For a call that may wait for the server: a Cancel from another thread ends it at once.
  template <typename TWork>
  auto Cancelable(TWork&& aWork) {
    return FJob.WhileCancelable(std::forward<TWork>(aWork));
  }
  SQLRETURN Close();
  SQLLEN GetRecordCount() const { return FJob.GetRecordCount(); }

  // The catalogue (statement_catalogue.cpp).
  SQLRETURN GetTables(const TObjectName& aName, const std::optional<std::string>& aTableTypes);
  SQLRETURN GetColumns(const TObjectName& aName, const std::optional<std::string>& aColumn);
  SQLRETURN GetStatistics(const TObjectName& aName, SQLUSMALLINT aUnique);
  SQLRETURN GetForeignKeys(const TObjectName& aPrimary, const TObjectName& aForeign);
  SQLRETURN GetColumnPrivileges(const TObjectName& aName, const std::optional<std::string>& aColumn);
  SQLRETURN SQLGetTypeInfoW(SQLSMALLINT aDataType);
  SQLRETURN SQLTablePrivilegesW(const TObjectName& aName);

  // Columns and attributes (statement_attributes.cpp).
  // A field of SQLColAttribute, which is also one of the row descriptor's.
  struct TColumnField {
    SQLRETURN FResult;
    std::variant<SQLLEN, std::string> FValue;
  };
  TColumnField DescribeField(SQLUSMALLINT aColumn, SQLUSMALLINT aField) const;
  TDescImpl& Descriptor(TDescImpl::TKind aKind) { return FDescriptors[aKind]; }
  const TSqliteHandle& LastingStatement() const { return FResult.LastingStatement(); }
  SQLSMALLINT ColumnCount() const { return static_cast<SQLSMALLINT>(FResult.Columns().size()); }
  void BindCol(SQLUSMALLINT aColumn, const TTarget& aTarget) { FRows.Bindings().BindCol(aColumn, aTarget); }
  SQLRETURN SQLGetData(SQLUSMALLINT aColumn, const TTarget& aTarget) {
    return FRows.SQLGetData(aColumn, aTarget);
  }
  SQLRETURN SQLDescribeColW(SQLUSMALLINT aColumn, const TDescribeBuffers& aBuffers);
  SQLRETURN SQLColAttributeW(SQLUSMALLINT aColumn, SQLUSMALLINT aField, const TAttributeBuffers& aBuffers);
  SQLRETURN SQLColAttributesW(SQLUSMALLINT aColumn, SQLUSMALLINT aField, const TAttributeBuffers& aBuffers);
  SQLRETURN SQLSetStmtAttrW(SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aLength);
  SQLRETURN SQLGetStmtAttrW(SQLINTEGER aAttribute, SQLPOINTER aValue, SQLINTEGER aSize, SQLINTEGER* aLength);
  SQLRETURN SQLGetCursorNameW(const TTextBuffer& aName, SQLSMALLINT* aLength);
  SQLRETURN SQLSetCursorNameW(const std::string& aName);

 private:
  struct TExecuteRec {
    bool operator==(const TExecuteRec&) const = default;

    std::string FSQL;
    SQLULEN FMaxRows;
  };
  using TColAttributeFunction = decltype(TSqliteOdbc::SQLColAttribute);

  const TSqliteHandle& GetSQLiteHandle() const override { return FResult.Statement(); }

  SQLRETURN RunStatement();
  bool CanReuseResult() const;
  SQLRETURN OpenNextFile();
  void RestartRows();
  void CloseResult();
  void CloseResultAndDescription();
  void ForgetDescription();
  bool IsDescriptionOfResult() const;

  TColumnField ColumnField(TColAttributeFunction aFunction, SQLUSMALLINT aColumn, SQLUSMALLINT aField) const;
  SQLRETURN ColumnAttribute(TColAttributeFunction aFunction, SQLUSMALLINT aColumn, SQLUSMALLINT aField,
                            const TAttributeBuffers& aBuffers);
  SQLRETURN ForwardLasting(const std::function<SQLRETURN(SQLHSTMT)>& aCall);
  // Reads the rows that the driver has made, in place of a result.
  SQLRETURN OpenOwnRows(std::filesystem::path aFile);
  // The server's file with the tables that may match; the names that do, in their order.
  std::filesystem::path ServerTableList(const class TNamePattern& aPattern);
  std::vector<std::string> ListTables(const class TNamePattern& aPattern);
  std::optional<TResultFile> TableFields(const std::string& aTable, const class TNamePattern& aAsked);
  void SetMaxRows(SQLULEN aMaxRows);

  const std::shared_ptr<TConnectionImpl> FConnection;
  const TServerSession FSession;
  TRemoteJob FJob;
  TResultSet FResult;
  TRowFetcher FRows;

  std::string FStatement;
  SQLULEN FMaxRows = 0;
  bool FMetadataId = false;              // the catalogue functions take names as identifiers, not as patterns
  std::optional<TExecuteRec> FExecInfo;  // of the execution whose result this is
  std::vector<TFieldDesc> FPreparedFields;  // of FStatement, when it was prepared
  TDescImpl FDescriptors[4]{{*this, TDescImpl::dkAppRow},
                            {*this, TDescImpl::dkImpRow},
                            {*this, TDescImpl::dkAppParam},
                            {*this, TDescImpl::dkImpParam}};
};

}  // namespace dravik::driver
