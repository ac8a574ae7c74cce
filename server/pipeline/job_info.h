#pragma once

#include <fmt/core.h>

#include <exception>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "server/foundation/logger.h"
#include "server/pipeline/consumer_record.h"
#include "server/pipeline/job_events.h"
#include "server/pipeline/task_group.h"
#include "server/pipeline/worker_gate.h"

namespace dravik {

class TSQLParser;
class TT24Fields;
struct TT24RawRecord;

// The numbers travel on the wire.
enum TJobStatus { jsUnknown, jsRunning, jsFinished, jsCanceled, jsClosed };

// What the provider, the processor and the consumer see of the job that they serve. The job outlives them.
// Safe to call from any thread.
class IJobInfo {
 public:
  virtual ~IJobInfo() = default;

  virtual int GetId() const = 0;
  virtual TJobStatus GetStatus() const = 0;
  // Seconds since the start while the job runs, afterwards from start to finish.
  virtual int GetRunTime() const = 0;
  // Rows written so far; -1 without a consumer.
  virtual int GetRecordCount() const = 0;

  // The statement for the back end: of a derived-table query, the inner one.
  virtual const std::string& GetSQL() const = 0;
  // The client's statement, parsed; its table, fields and clauses are those of GetSQL.
  virtual const TSQLParser& GetParsedSQL() const = 0;
  // The row limit of GetSQL, which the provider applies; 0 means none.
  virtual int GetMaxRows() const = 0;
  virtual bool IsSorted() const = 0;
  // The outer statement of a derived-table query; empty for any other.
  virtual const std::string& GetFilterQuery() const = 0;
  // The caller's row limit when there is an outer statement, whose result it limits; else 0.
  virtual int GetFilterMaxRows() const = 0;
  // The T24 table, expanded with the job's company.
  virtual const std::string& GetTableName() const = 0;
  // The columns of GetSQL, in output order.
  virtual const TT24Fields& SelectedFields() const = 0;

  // An item of the connection text; empty when there is none.
  virtual std::string GetProp(std::string_view aName) const = 0;
  virtual std::string GetRemoteIp() const = 0;
  virtual std::string GetDefaultCompany() const = 0;
  virtual bool IsAutoExpand() const = 0;
  virtual int SpuCount() const = 0;

  virtual TJobEvents& Events() = 0;
  virtual TTaskGroup& GetTaskGroup() = 0;
  virtual bool IsStopped() const = 0;
  // Requested by the stop event. Unlike a subscription it also tells of a stop that came earlier, so a
  // std::stop_callback on it is the way to break off a wait.
  virtual std::stop_token StopToken() const = 0;

  // Moves records with content to the processor, without waiting. Each call takes a lock and may wake a
  // thread, so hand over together what was read together.
  virtual void Enqueue(std::span<TT24RawRecord> aT24Records) = 0;
  // The gate of the queue whose elements the provider reads into records: shut while the job holds as many
  // records as it may. Null before the job has a processor.
  virtual TWorkerGate* ReadGate() = 0;
  // Hands a finished row, such as an aggregate's, straight to the consumer. All rows handed over before the
  // record selection finishes are saved; their end needs no call of its own.
  virtual void Consume(const TConsumerRecord& aRecord) = 0;
};

// For the calls of a worker: the pool would only log their error, and the job would end as a success that
// lacks rows. The error's class and message become the reason of the stop, as for any other failure.
template <typename TStep>
void StopJobOnError(IJobInfo& aJob, const TStep& aStep) {
  try {
    aStep();
  } catch (const std::exception& error) {
    aJob.Events().FireStopEvent(DescribeError(error));
  }
}

// Logs a line that begins with the job's number.
template <typename... TArguments>
void LogJob(const IJobInfo& aJob, TLogLevel aLevel, fmt::format_string<const TArguments&...> aFormat,
            const TArguments&... aArguments) {
  if (!Logger().IsLoggable(aLevel)) return;
  Logger().Log(aLevel, "Job #{}: {}", aJob.GetId(), fmt::format(aFormat, aArguments...));
}

}  // namespace dravik
