#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/pipeline/job_info.h"
#include "server/pipeline/record_budget.h"
#include "server/pipeline/stopwatch.h"

namespace dravik {

class TAbstractConsumer;
class TAbstractProcessor;
class IProvider;
class TSystemMonitor;

// Whether a client at that address runs on the server's own machine, and so opens result files in place.
bool IsLocalAddress(std::string_view aAddress);

// One query: it owns the provider that reads the records, the processor that turns them into rows and the
// consumer that saves those. Made by TJobList; it must not outlive its TEngine. Safe to call from any thread,
// except that the job's own stages may not call WaitFor.
class TJob final : public IJobInfo {
 public:
  // Raises what the parser raises. aMaxRows is the caller's row limit, 0 for none; aUrl the connection text.
  TJob(int aId, std::string_view aSQL, int aMaxRows, std::string aUrl, TSystemMonitor& aMonitor);
  // Cancels a job that still runs, and waits for it.
  ~TJob() override;

  // Runs the query in the background. When that raises, the job stays jsUnknown and cannot be started again.
  // A job that is cancelled or closed already does not start.
  TJob& Start();
  // As Start, but answers at once, running at first on the job's own thread: aMakeStages gives the job its
  // provider, consumer and processor there, where a stop reaches whatever they ask of the back end. What it
  // raises stops the job with that reason.
  TJob& Start(std::function<void()> aMakeStages);
  // Describes the query's result without running it, and hands out an empty result file:
  // {"FileName", "IsLocal", "TableName", "Fields": [{"Name", "Type", "Size"}]}
  std::string Prepare();
  // Only the first stop counts; it makes the job jsCanceled even when it had finished, but not once it is
  // closed.
  TJob& Cancel(std::string aReason);
  // Returns when no thread works for the job any more. For a job that a failure stopped, each call then
  // raises that failure; a plain cancel raises nothing.
  void WaitFor();
  // As WaitFor, but raises nothing.
  void AwaitEnd();
  // As WaitFor, but without waiting: a stopped job stays stopped, and its threads end on their own.
  void RaiseFailure() const;
  // Waits at most aLimit for the job to leave jsRunning, and gives its status.
  TJobStatus WaitWhileRunning(std::chrono::milliseconds aLimit) const;
  // Logs the statistics of a job that has run and makes it jsClosed; gives the status it had. Raises for a
  // running job.
  TJobStatus Close();
  // For a closed job that no thread works for any more: frees the rows, batches and buffers that its stages
  // hold, once, so that the history keeps only its figures. Waits for nothing; false while a thread works for
  // it. Not under a lock that the job's stages take.
  bool FreeWhatItHeld();

  std::string GetReason() const;
  // Whether a stop ended the job, also once it is closed.
  bool WasCanceled() const;
  // The result file, whether or not it is complete; empty when there is none.
  std::string GetFileName() const;
  // A complete result file, which now belongs to the caller; each is handed out once.
  std::optional<std::filesystem::path> GetNextDataFile();
  bool IsRealTime() const;
  // Null while the job is being made.
  IProvider* GetProvider() const;
  TAbstractConsumer* GetConsumer() const;

  // Per second: records read, records processed and rows written.
  int GetRPS() const;
  int GetPPS() const;
  int GetWPS() const;
  // Of the whole process, since the job's start.
  int GetAvgCpuUsage() const;
  int GetMaxMemUsed() const;
  // As GetRecordCount, but after the outer query.
  int GetResultRowCount() const;

  int GetId() const override { return FId; }
  TJobStatus GetStatus() const override;
  int GetRunTime() const override { return static_cast<int>(FRunSW.Seconds()); }
  int GetRecordCount() const override;
  const std::string& GetSQL() const override;
  const TSQLParser& GetParsedSQL() const override { return *FParser; }
  int GetMaxRows() const override;
  bool IsSorted() const override;
  const std::string& GetFilterQuery() const override;
  int GetFilterMaxRows() const override;
  const std::string& GetTableName() const override;
  // As GetTableName, but only once that is known: empty while the job asks its back end.
  std::string KnownTableName() const;
  const TT24Fields& SelectedFields() const override;
  std::string GetProp(std::string_view aName) const override;
  std::string GetRemoteIp() const override { return GetProp("ipaddress"); }
  std::string GetDefaultCompany() const override { return GetProp("company"); }
  bool IsAutoExpand() const override { return GetProp("autoexpand") == "1"; }
  int SpuCount() const override { return FSpuCount; }
  TJobEvents& Events() override { return FEvents; }
  TTaskGroup& GetTaskGroup() override { return FTaskGroup; }
  bool IsStopped() const override { return FIsStopped; }
  std::stop_token StopToken() const override { return FStop.get_token(); }
  void Enqueue(std::span<TT24RawRecord> aT24Records) override;
  TWorkerGate* ReadGate() override;
  // What the job holds between reading and building rows; null before it has a processor.
  const TRecordBudget* HeldRecords() const;
  void Consume(const TConsumerRecord& aRecord) override;

 private:
  friend class TJobList;

  void SetProvider(std::unique_ptr<IProvider> aProvider);
  void SetConsumer(std::unique_ptr<TAbstractConsumer> aConsumer);
  void SetProcessor(std::unique_ptr<TAbstractProcessor> aProcessor);
  TAbstractProcessor* GetProcessor() const;

  void Subscribe();
  void StartStages();
  void RunStages(const std::function<void()>& aMakeStages);
  void StopStages();
  void CancelIfRunning();
  void OnStop(const std::string& aReason);
  void OnRecordSelectionFinished();
  void OnSaveFinished();
  void RunProvider();
  std::chrono::steady_clock::time_point StartTime() const;
  void LogStatistics() const;

  const int FId;
  const std::string FUrl;
  const int FCallerMaxRows;
  const std::unique_ptr<const TSQLParser> FParser;
  TSystemMonitor& FMonitor;
  std::atomic<int> FSpuCount = 0;

  TJobEvents FEvents;
  std::stop_source FStop;
  std::atomic<bool> FIsStopped = false;
  TStopwatch FRunSW;
  TStopwatch FLoadSW;
  std::atomic<std::int64_t> FRawRecordCount = 0;
  std::atomic<std::uint64_t> FRawBytes = 0;

  mutable std::recursive_mutex FDescriptionLock;  // guards the next two, which are set once
  mutable std::optional<std::string> FTableName;
  mutable std::string FKnownTableName;  // a copy of FTableName, guarded by FLock
  mutable std::unique_ptr<const TT24Fields> FSelectedFields;

  std::mutex FStartLock;  // held throughout Start, so that nobody meets a job that is half started
  bool FIsUsed = false;   // started or prepared

  mutable std::mutex FLock;  // guards what follows; the stages are set once, before the job starts
  mutable std::condition_variable FStatusChanged;
  TJobStatus FStatus = jsUnknown;
  bool FWasCanceled = false;
  std::string FReason;
  std::exception_ptr FException;
  std::chrono::steady_clock::time_point FStartTime = std::chrono::steady_clock::now();
  std::unique_ptr<TAbstractConsumer> FConsumer;
  std::unique_ptr<TAbstractProcessor> FProcessor;
  std::unique_ptr<IProvider> FProvider;

  std::vector<TSubscription> FSubscriptions;
  TTaskGroup FTaskGroup;
  std::atomic<bool> FIsFreed = false;  // what the stages held
};

}  // namespace dravik
