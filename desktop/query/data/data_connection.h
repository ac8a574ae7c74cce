#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/query/data/options.h"
#include "desktop/query/data/result_set.h"

namespace dravik {

// A table or procedure. Catalogue and schema are nothing where the database has none.
struct TObjectName {
  std::optional<std::string> FCatalog;
  std::optional<std::string> FSchema;
  std::string FName;
};

struct TObjectRow {
  std::string FSchema;
  std::string FType;  // "TABLE", "VIEW" ...; "XSP2" for a procedure, "XSP3" for a function
  std::string FName;
  std::string FDescription;
};

struct TProviderType {
  std::string FTypeName;
  int FDataType = 0;  // a number of ADOTypeName
  std::string FCreateParams;
  bool FSearchable = true;
  bool FIsLong = false;
  bool FBestMatch = false;
  std::optional<bool> FIsFixedLength;
};

struct TTypeSize {
  std::optional<std::int64_t> FLength;
  std::optional<std::int64_t> FOctetLength;
  std::optional<std::int64_t> FPrecision;
  std::optional<std::int64_t> FScale;
};

struct TColumnRow {
  std::string FName;
  int FPosition = 0;
  std::string FTypeName;  // empty when the driver does not say
  int FDataType = 0;
  bool FIsLong = false;
  bool FIsFixedLength = false;
  bool FMayDefer = false;
  TTypeSize FSize;
};

enum TQXDBIndexType { itBTree, itHash, itContent, itOther };
enum TCollation { coUnknown, coAscending, coDescending };

// One column of an index; the columns of an index follow each other.
struct TIndexRow {
  std::string FIndexName;
  bool FPrimary = false;
  bool FUnique = false;
  TQXDBIndexType FType = itOther;
  std::string FColumnName;
  TCollation FCollation = coUnknown;
};

enum TParamType { ptUnknown, ptIn, ptOut, ptInOut, ptReturn };

struct TParameterRow {
  std::string FName;
  int FPosition = 0;
  TParamType FParamType = ptUnknown;
  std::string FTypeName;
  TTypeSize FSize;
  std::string FDescription;
};

struct TCommandResult {
  std::shared_ptr<const TResultSet> FRows;  // null for a statement without rows
  std::vector<std::string> FMessages;
};

// An open connection to a registered database, for one thread at a time. A stop request makes the running
// call raise.
class IDataConnection {
 public:
  virtual ~IDataConnection() = default;

  virtual bool IsDead() const = 0;

  // Runs the whole text and gives the first result that has columns.
  virtual TCommandResult Execute(std::string_view aSql, const TCommandOptions& aOptions,
                                 const std::stop_token& aStop) = 0;

  virtual bool SupportsTransactions() const = 0;
  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  // Never raises. When it fails the connection is dead, so that no later commit takes the work along.
  virtual void Rollback() = 0;

  // Raises when the database has no catalogues.
  virtual std::vector<std::string> Catalogs(const std::stop_token& aStop) = 0;
  virtual std::vector<TProviderType> ProviderTypes(const std::stop_token& aStop) = 0;
  virtual std::vector<TObjectRow> Tables(const std::optional<std::string>& aCatalog,
                                         const std::stop_token& aStop) = 0;
  virtual std::vector<TObjectRow> Procedures(const std::optional<std::string>& aCatalog,
                                             const std::stop_token& aStop) = 0;
  virtual std::vector<TColumnRow> Columns(const TObjectName& aTable, const std::stop_token& aStop) = 0;
  virtual std::vector<TIndexRow> Indexes(const TObjectName& aTable, const std::stop_token& aStop) = 0;
  virtual std::vector<TParameterRow> Parameters(const TObjectName& aProcedure,
                                                const std::stop_token& aStop) = 0;
};

using TConnector = std::function<std::unique_ptr<IDataConnection>(const TConnectOptions&)>;

// The connector for real databases.
std::unique_ptr<IDataConnection> ConnectThroughOdbc(const TConnectOptions& aOptions);

}  // namespace dravik
