#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "server/model/cache.h"
#include "server/model/record.h"
#include "server/pipeline/job_info.h"
#include "server/pipeline/worker_queue.h"
#include "server/providers/provider.h"
#include "server/providers/provider_context.h"

namespace dravik {

// What a provider has selected, read once from front to back. What an id stands for (a record, a batch of
// them) is the provider's own affair.
class IIdList {
 public:
  virtual ~IIdList() = default;

  // Moves to the next id, the first at first; false at the end.
  virtual bool Next() = 0;
  virtual std::string GetId() const = 0;
  // As the back end reports it; 0 when it does not.
  virtual int RecordSize() const { return 0; }
};

// What all providers have in common: the catalogue that T24 keeps in its own parameter tables
// (provider_catalogue.cpp) and the course of a job (provider_job.cpp). A back end supplies GetRecord,
// GetRecords and the protected operations below.
class TAbstractProvider : public IProvider, public IInfoProvider, private IWorker<TT24RawRecord> {
 public:
  TAbstractProvider(const TAlias& aAlias, TProviderContext& aContext);

  void Connect() override;
  void ConnectForJob() final {
    FCallerWaits = false;
    Connect();
  }
  void Cancel() final { FStop.request_stop(); }
  void SetDefaultCompany(std::string_view aCompanyMnm) final { FDefaultCompany = aCompanyMnm; }

  const TAlias& GetAlias() const final { return FCache->FAlias; }
  std::string GetInfo() const override { return GetAlias().GetName(); }
  std::string GetDBProductName() const final;
  std::string GetDBProductVersion() const final;
  int GetDBMajorVersion() const final;
  int GetDBMinorVersion() const final;

  std::string ExpandTableName(std::string_view aTableName, std::string_view aMnemonic) final;
  std::string GetTableList(std::string_view aTableName, std::string_view aTableType) final;
  std::string GetCompanyList() final;
  TT24FieldsPtr GetTableFields(std::string_view aTableName, std::string_view aMnemonic) final;
  TTableIndexesPtr GetTableIndexes(std::string_view aTableName, std::string_view aMnemonic) final;
  std::string GetTableFieldsAsJson(std::string_view aTableName, std::string_view aMnemonic) final;
  IInfoProvider& UDFInfo() final { return *this; }

  std::string GetType(std::string_view aUDFName) final { return GetUDFType(aUDFName); }
  TT24FieldsPtr GetTableFields(std::string_view aTableName) final;
  std::string ExpandTableName(std::string_view aTableName) final {
    return ExpandTableName(aTableName, FDefaultCompany);
  }

  void Execute(IJobInfo& aJob) final;

 protected:
  // The first step of Connect. It must call CacheTables.
  virtual void InitializeProvider() = 0;
  // From the catalogue; raises ETableNotFound. A back end overrides it to adjust the record type.
  virtual TT24Table FindTable(std::string_view aTableName);
  // Whether the catalogue has it.
  virtual bool TableExists(std::string_view aTableName);
  // Adds nothing, for a back end that reports no indexes.
  virtual void BuildTableIndexes(std::string_view aTableName, std::string_view aMnemonic,
                                 TTableIndexesBuilder& aBuilder);
  // The type tag of a user-defined field.
  virtual std::string GetUDFType(std::string_view aUDFName);

  // The operations of a job. Whatever they raise stops the job; a wait in them ends with StopToken().

  // On the job's own thread.
  virtual std::unique_ptr<IIdList> SelectIds() = 0;
  // How many ids may wait to be read before the selection is held back.
  virtual std::size_t QueueLimit() const { return 10'000; }
  // On many "SPU" threads at once, never after a stop: reads what one selected id stands for and hands the
  // records to Job().Enqueue, now or together with later ones. aElement has the table's record type, the
  // running number, the id and the size; it may be moved from.
  virtual void ReadRecords(TT24RawRecord& aElement) = 0;
  // The calling thread gets no more elements, and must hand over what it still holds.
  virtual void FlushRecords() {}
  // Instead of the three above, for an aggregate query: hands its rows to Job().Consume.
  virtual void ExecuteAsSingleStatement() = 0;
  // Once, last of all, also after a stop. An override ends by calling this one, which tells a job that has
  // not stopped that it has all its records.
  virtual void FinishSelection();

  TProviderContext& Context() const { return FContext; }
  // Whether Execute has been called. Job() is for the time that it runs.
  bool HasJob() const { return FJob != nullptr; }
  IJobInfo& Job() const { return *FJob; }
  // 0 before a job; stays when it is over.
  int JobId() const { return FJobId; }
  // Requested when the job stops. Unlike the job's own it is there for every call, a session's too.
  std::stop_token StopToken() const { return FStop.get_token(); }
  // Whether a caller waits for what is asked now, and no stop can end the wait: then a silent back end must
  // be given up after a short bound.
  bool CallerWaits() const { return FCallerWaits && !HasJob(); }
  const TT24Table& JobTable() const { return FJobTable; }
  bool OnlyIdSelected() const { return FOnlyIdSelected; }

  // Calls aLoad unless the data source's catalogue is known. Other providers of that source wait meanwhile.
  void CacheTables(const std::function<TT24Tables()>& aLoad);
  const TT24Tables& LoadTables() const { return *FTables; }
  // What the back end says of itself, asked once for the data source.
  std::string GetCachedHostInfo(const std::function<std::string()>& aAsk);
  // Read once for the data source: only for T24's small parameter tables.
  TT24RecordPtr GetCachedRecord(std::string_view aTableName, std::string_view aId);
  std::shared_ptr<const TT24Records> GetCachedRecords(std::string_view aTableName);
  // Whether each record of the table is a list of the ids of another.
  bool IsConcatTable(std::string_view aTableName);

 private:
  void ProcessElement(TT24RawRecord& aElement) final;
  void OnWorkerFinished() final;
  void OnQueueFinished() final;

  void PushIds(TWorkerQueue<TT24RawRecord>& aQueue);
  std::string CompanyOrDefault(std::string_view aMnemonic) const;
  std::string SPFField(int aIndex) const;

  TProviderContext& FContext;
  const std::shared_ptr<TSourceCache> FCache;
  std::shared_ptr<const TT24Tables> FTables = std::make_shared<const TT24Tables>();
  TT24RecordPtr FSPF;
  std::string FDefaultCompany;
  TDictionaryCache<std::string, TT24FieldsPtr> FCachedTableFields;  // by base name
  TDictionaryCache<std::string, TTableIndexesPtr> FCachedTableIndexes;

  std::stop_source FStop;
  IJobInfo* FJob = nullptr;
  bool FCallerWaits = true;
  int FJobId = 0;
  TT24Table FJobTable;
  bool FOnlyIdSelected = false;
};

}  // namespace dravik
