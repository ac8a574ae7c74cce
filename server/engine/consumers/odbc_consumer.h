#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "server/engine/consumers/consumer.h"
#include "server/engine/results/odbc_saver.h"
#include "server/pipeline/dravik_queue.h"

namespace dravik {

class TConsumerList;
class TServerConfig;

// Writes a job's rows into one result file. Each processing thread fills batches in memory, and one task of
// the job appends them to the file; when that falls behind, the threads wait. The file is announced at the
// very end: indexed, replaced by the result of the outer statement, and packed. Any failure on the way stops
// the job, and a stopped job leaves no file.
class TODBCConsumer final : public TAbstractConsumer,
                            private IDravikQueueProcessor<std::unique_ptr<TODBCSaver>> {
 public:
  TODBCConsumer(IJobInfo& aJob, const TServerConfig& aConfig);

  void Flush() override;
  void Prepare(const TT24Fields& aFields) override;
  void Start(TTaskGroup& aTaskGroup) override { FQueue.Start(aTaskGroup); }
  int GetResultRowCount() const override;

 private:
  using TBatch = std::unique_ptr<TODBCSaver>;

  void ConsumeRecord(const TConsumerRecord& aRecord) override;
  void OnJobStart() override;
  void OnProcessFinished() override;
  void ProcessQueueElement(TBatch& aBatch) override;
  void OnWorkerFinish() noexcept override;
  void OnFinish() override;

  TBatch EmptyBatch();
  void HandOver(TBatch& aBatch);
  void CreateDatabase(const TT24Fields& aFields);
  void ApplyOuterQuery();
  void PackFiles();
  void ReplaceResult(const std::filesystem::path& aFile);
  std::string SizeInMB() const;

  const TServerConfig& FConfig;
  const TT24Fields& FSelectedFields;
  std::filesystem::path FResult;            // once the merge task runs, it alone uses this
  TWorkerResource<TBatch> FBatches;         // null between two batches
  std::mutex FMergedLock;                   // guards FMerged
  std::vector<TBatch> FMerged;              // waiting to be filled again
  std::atomic<int> FFilteredRowCount = -1;  // once the outer query has run
  TDravikQueue<TBatch> FQueue;
  std::stop_callback<std::function<void()>> FOnStop;
};

// As "odbc", "jdbc", "odbc_realtime" and "jdbc_realtime". aConfig must outlive the list.
void RegisterODBCConsumers(TConsumerList& aConsumers, const TServerConfig& aConfig);

}  // namespace dravik
