#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/pipeline/worker_resource.h"
#include "server/providers/abstract_provider.h"
#include "server/providers/database/connection_pool.h"

namespace dravik {

// The selected records that one "SPU" thread reads together.
struct TRecordBatch {
  std::map<std::string, TT24RawRecord, std::less<>> FWanted;  // by id; these have no content yet
  std::vector<TT24RawRecord> FRead;
  std::size_t FIdLength = 0;  // of all ids together
};

// Reads T24 tables that a relational database keeps as the two columns RECID and XMLRECORD. A subclass
// supplies the login and the SQL in which its database differs.
class TDirectProvider : public TAbstractProvider {
 public:
  TDirectProvider(const TAlias& aAlias, TProviderContext& aContext, TConnectionPool& aPool,
                  TDbConnector aConnector);

  TT24RecordPtr GetRecord(std::string_view aTableName, std::string_view aId) final;
  TT24Records GetRecords(std::string_view aTableName) final;

 protected:
  // A new, tested connection.
  virtual std::unique_ptr<IDbConnection> CreateConnection(const std::stop_token& aStop) = 0;
  // A query that any working connection answers.
  virtual std::string TestStatement() const = 0;
  // Whether the schema has a database table of that name.
  virtual bool DBTableExists(const std::string& aName) = 0;
  virtual std::string GetSchema() const { return GetAlias().GetParam("Schema"); }
  // Both give the id and the record: of every row, and of the row whose id is the parameter.
  virtual std::string BuildTableSelect(const TT24Table& aTable) const = 0;
  virtual std::string BuildRecordSelect(const TT24Table& aTable) const = 0;
  // Runs the selection, whose rows are an id and a size.
  virtual std::unique_ptr<IIdList> SelectIdList(const std::string& aSql);
  // Reads the wanted records of the job's table, with ReadIntoBatch.
  virtual void ReadRecordsByIds(TRecordBatch& aBatch) = 0;

  TT24Table FindTable(std::string_view aTableName) final;
  void ReadRecords(TT24RawRecord& aElement) override;

  // Logs in, and runs the test statement.
  std::unique_ptr<IDbConnection> OpenConnection(const TOdbcAttributes& aLogin,
                                                const std::stop_token& aStop) const;
  // The rows hold a connection of the pool until they are released. The job's stop cancels the statement.
  std::unique_ptr<IDbRows> OpenQuery(const std::string& aSql, const TDbParams& aParams = {});
  // The same, and logged.
  std::unique_ptr<IDbRows> ExecuteQuery(const std::string& aSql, const TDbParams& aParams = {});
  void ExecutePrepared(const std::string& aSql, std::stop_token aStop);
  // Runs a query for ids and records. Each record that arrives is no longer wanted, also when a later one
  // fails.
  void ReadIntoBatch(const std::string& aSql, TRecordBatch& aBatch, bool aFreshConnection = false);

  // With the schema, as it must stand in a statement.
  std::string QualifiedName(const TT24Table& aTable) const;

 private:
  void InitializeProvider() final;
  std::unique_ptr<IIdList> SelectIds() final;
  void FlushRecords() final;
  void ExecuteAsSingleStatement() final;

  TConnectionRequest ConnectionRequest(std::stop_token aStop);

  std::string BuildJobStatement();

  TConnectionPool& FPool;
  const TDbConnector FConnector;
  TWorkerResource<TRecordBatch> FBatches;
};

}  // namespace dravik
