#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "server/engine/consumers/consumer.h"
#include "server/engine/processors/field_info.h"
#include "server/model/record.h"
#include "server/pipeline/job_info.h"
#include "server/pipeline/record_budget.h"
#include "server/pipeline/worker_pool.h"
#include "server/pipeline/worker_resource.h"

namespace dravik {

// What a processor is made with. All three outlive it.
struct TProcessorSetting {
  IJobInfo& FJob;
  TAbstractConsumer& FConsumer;
  TWorkerPool& FPool;
};

// Turns the raw records of one job into rows, on the threads of the "Processor" pool. Once started, it must
// be awaited before it is freed. Safe to call from any thread.
class TAbstractProcessor : private IWorker<TT24RawRecord> {
 public:
  // The records that one job may hold between reading and building rows.
  static constexpr std::size_t kHeldRecords = 10'000;
  // The threads that build one job's rows at once, however large the pool that a client asks for. Each of
  // them fills a batch of its own, while one writer appends them to the file: more builders would only add
  // batches that wait for it.
  static constexpr std::size_t kMostThreads = 4;

  explicit TAbstractProcessor(const TProcessorSetting& aSetting);

  // The size of the pool, which all jobs share.
  void SetCount(int aNewCount) { FPool.SetCount(aNewCount); }
  int WorkerCount() const { return FPool.Count(); }

  void Start();
  // After Start. Moves the records, and never waits: whoever reads for the job asks ReadGate first.
  void Enqueue(std::span<TT24RawRecord> aRecords);
  // The gate of the job's reading queue: it bounds the records that are read and not yet turned into rows.
  TRecordBudget& ReadGate() { return FHeld; }
  const TRecordBudget& ReadGate() const { return FHeld; }
  // Returns when the process-finished event has been delivered; at once when the processor never started.
  void WaitFor();
  // Whether it never started or has delivered the process-finished event.
  bool IsDone() const { return !FIsStarted || FQueue->IsFinished(); }
  // Once no thread works for the job any more: its threads' records and rows.
  void FreeWhatItHeld() { FWorkplaces.Clear(); }

  // Records processed per second.
  int RPS() const { return FIsStarted ? FQueue->RPS() : 0; }

 protected:
  // Each thread parses into the same record and fills the same row again and again, so that once they have
  // grown nothing is allocated. A thread has one for the time that it serves the job.
  struct TWorkplace {
    TT24Record FRecord;
    TConsumerRecord FRow;
  };

  // On many threads at once: gives the record's rows to FConsumer. An exception stops the job.
  virtual void Process(TT24RawRecord& aRaw, TWorkplace& aPlace) = 0;
  // How many records a thread takes from the queue at a time.
  virtual std::size_t TakeSize() const { return 128; }

  IJobInfo& FJob;
  TAbstractConsumer& FConsumer;
  const std::vector<TFieldInfoRec> FFieldInfo;

 private:
  void ProcessElement(TT24RawRecord& aElement) final;
  void OnWorkerFinished() final;
  void OnVisitEnd() final;
  void OnQueueFinished() final;
  void OnRecordSelectionFinished();

  TWorkerPool& FPool;
  TRecordBudget FHeld{kHeldRecords};
  TWorkerResource<TWorkplace> FWorkplaces;
  std::atomic<std::int64_t> FRecordCount = 0;
  std::unique_ptr<TWorkerQueue<TT24RawRecord>> FQueue;
  std::atomic<bool> FIsStarted = false;  // FQueue is set
  TSubscription FSelectionFinished;
};

}  // namespace dravik
