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
// the job appends them to the file; when that falls behind, the threads serve other jobs until it catches up.
// The file is announced at the very end: indexed, replaced by the result of the outer statement, and packed.
// Any failure on the way stops the job, and a stopped job leaves no file.
class TODBCConsumer final : public TAbstractConsumer,
                            private IDravikQueueProcessor<std::unique_ptr<TODBCSaver>> {
 public:
  TODBCConsumer(IJobInfo& aJob, const TServerConfig& aConfig);

  void Flush() override;
  // The batch goes on to the next thread that builds rows, so that a job fills as many batches as threads
  // serve it at once.
  void EndVisit() override { FBatches.Release(); }
  // The batches of a job that stopped before they were handed over.
  void FreeWhatItHeld() override { FBatches.Clear(); }
  void Prepare(const TT24Fields& aFields) override;
  void Start(TTaskGroup& aTaskGroup) override { FQueue.Start(aTaskGroup); }
  int GetResultRowCount() const override;
  TWorkerGate* RoomGate() override { return &FRoom; }

  // The full batches that may wait for the merge. A thread that was let in may still hand over one more, so
  // a job holds at most this many and two for each thread that builds its rows at once (at most
  // TAbstractProcessor::kMostThreads): the one it fills, the one it hands over.
  static constexpr std::size_t kMaxWaitingBatches = 4;

 private:
  using TBatch = std::unique_ptr<TODBCSaver>;

  // Shut while the merge queue holds its fill.
  class TMergeRoom final : public TWorkerGate {
   public:
    explicit TMergeRoom(const TDravikQueue<TBatch>& aQueue) : FQueue(aQueue) {}
    bool TryEnter() override;
    // The merge has taken a batch.
    void Made();

   private:
    bool HasRoom() const { return static_cast<std::size_t>(FQueue.Count()) < kMaxWaitingBatches; }

    const TDravikQueue<TBatch>& FQueue;
    std::atomic<bool> FShut = false;  // written before the queue is looked at again, as in TRecordBudget
  };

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
  TMergeRoom FRoom{FQueue};
  std::stop_callback<std::function<void()>> FOnStop;
};

// As "odbc", "jdbc", "odbc_realtime" and "jdbc_realtime". aConfig must outlive the list.
void RegisterODBCConsumers(TConsumerList& aConsumers, const TServerConfig& aConfig);

}  // namespace dravik
