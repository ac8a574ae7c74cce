#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "protocol/files/dravik_files.h"
#include "server/pipeline/job_info.h"
#include "server/pipeline/stopwatch.h"
#include "server/pipeline/worker_gate.h"
#include "server/pipeline/worker_resource.h"

namespace dravik {

// The end of a job's pipeline: it takes the rows, counts them and tells the job when all are saved. A
// consumer that only counts needs nothing but an empty ConsumeRecord. Safe to call from any thread.
class TAbstractConsumer {
 public:
  explicit TAbstractConsumer(IJobInfo& aJob);
  // Deletes the files that were never handed out.
  virtual ~TAbstractConsumer();

  // The row is valid during the call only.
  void Consume(const TConsumerRecord& aRecord);
  // The calling thread has no more rows for this job.
  virtual void Flush() {}
  // The calling thread has no more rows for this job for now; another thread may go on with what it held.
  virtual void EndVisit() {}
  // Instead of running: leaves an empty result with those columns as GetFileName, which the caller then owns.
  virtual void Prepare(const TT24Fields& /*aFields*/) {}
  // After the start-job event. Threads of the consumer's own belong in aTaskGroup.
  virtual void Start(TTaskGroup& /*aTaskGroup*/) {}
  // Shut while the consumer cannot take more rows without holding too many; null when it takes any number.
  virtual TWorkerGate* RoomGate() { return nullptr; }
  // Whether the result comes as a sequence of files.
  virtual bool IsRealtime() const { return false; }
  // Once no thread works for the job any more and its result has been handed out: frees the rows and
  // batches that are kept for it. The counts stay.
  virtual void FreeWhatItHeld() {}

  // Before the job starts; an empty name means no packing.
  void SetPacker(std::string aPacker) { FPacker = std::move(aPacker); }

  int GetRecordCount() const;
  // The rows that the client gets, which an outer query makes fewer than were consumed.
  virtual int GetResultRowCount() const { return GetRecordCount(); }
  int GetRPS() const { return FSW.Rate(GetRecordCount()); }
  bool IsFinished() const { return FIsFinished; }
  std::string GetFileName() const { return FFiles.ToString(); }
  std::optional<std::filesystem::path> GetNextDataFile() { return FFiles.NextFile(); }

 protected:
  // On many threads at once. An exception stops the job.
  virtual void ConsumeRecord(const TConsumerRecord& aRecord) = 0;
  virtual void OnJobStart();
  // The last row has been consumed, or the job is stopped. Must lead to FinishSaving, now or later.
  virtual void OnProcessFinished() { FinishSaving(); }

  void FinishSaving();
  void DeleteUnreleasedFiles();

  IJobInfo& FJob;
  TDravikFiles FFiles;
  std::string FPacker;

 private:
  // Each thread counts for itself: one shared counter would be the hottest spot of the whole pipeline.
  TWorkerResource<std::atomic<std::int64_t>> FRecordCounts;
  TStopwatch FSW;
  std::atomic<bool> FIsFinished = false;
  std::vector<TSubscription> FSubscriptions;
};

}  // namespace dravik
