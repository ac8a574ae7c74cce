#include "server/engine/jobs/job.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ascii.h"
#include "platform/number_text.h"
#include "platform/process_use.h"
#include "protocol/connection_text.h"
#include "server/engine/consumers/consumer.h"
#include "server/engine/processors/processor.h"
#include "server/engine/results/outer_query.h"
#include "server/foundation/system_monitor.h"
#include "server/model/record.h"
#include "server/model/t24_fields.h"
#include "server/providers/provider.h"
#include "server/sql/sql_parser.h"

namespace dravik {

bool IsLocalAddress(std::string_view aAddress) {
  return SameText(aAddress, "localhost") || aAddress == "127.0.0.1";
}

TJob::TJob(int aId, std::string_view aSQL, int aMaxRows, std::string aUrl, TSystemMonitor& aMonitor)
    : FId(aId),
      FUrl(std::move(aUrl)),
      FCallerMaxRows(std::max(aMaxRows, 0)),
      FParser(std::make_unique<TSQLParser>(aSQL, IsAutoExpand())),
      FMonitor(aMonitor) {
  Subscribe();
}

TJob::~TJob() {
  CancelIfRunning();
  StopStages();
  AwaitEnd();
}

void TJob::Subscribe() {
  FSubscriptions.push_back(
      FEvents.RegisterSubscriber<TStopEvent>([this](const TStopEvent& event) { OnStop(event.FReason); }));
  FSubscriptions.push_back(
      FEvents.RegisterSubscriber<TStartRecordSelection>([this](auto&) { FLoadSW.Start(); }));
  FSubscriptions.push_back(FEvents.RegisterSubscriber<TRecordSelectionFinishedEvent>(
      [this](auto&) { OnRecordSelectionFinished(); }));
  FSubscriptions.push_back(
      FEvents.RegisterSubscriber<TSaveFinishedEvent>([this](auto&) { OnSaveFinished(); }));
}

// The stages

void TJob::SetProvider(std::unique_ptr<IProvider> aProvider) {
  const std::lock_guard lock(FLock);
  FProvider = std::move(aProvider);
}

void TJob::SetConsumer(std::unique_ptr<TAbstractConsumer> aConsumer) {
  const std::lock_guard lock(FLock);
  FConsumer = std::move(aConsumer);
}

void TJob::SetProcessor(std::unique_ptr<TAbstractProcessor> aProcessor) {
  const std::lock_guard lock(FLock);
  FProcessor = std::move(aProcessor);
}

IProvider* TJob::GetProvider() const {
  const std::lock_guard lock(FLock);
  return FProvider.get();
}

TAbstractConsumer* TJob::GetConsumer() const {
  const std::lock_guard lock(FLock);
  return FConsumer.get();
}

TAbstractProcessor* TJob::GetProcessor() const {
  const std::lock_guard lock(FLock);
  return FProcessor.get();
}

void TJob::Enqueue(std::span<TT24RawRecord> aT24Records) {
  std::uint64_t bytes = 0;
  for (const TT24RawRecord& record : aT24Records) bytes += static_cast<std::uint64_t>(record.RecordSize());
  if (!IsStopped()) FProcessor->Enqueue(aT24Records);
  FRawRecordCount += std::ssize(aT24Records);
  FRawBytes += bytes;
}

TWorkerGate* TJob::ReadGate() {
  TAbstractProcessor* const processor = GetProcessor();
  return processor ? &processor->ReadGate() : nullptr;
}

const TRecordBudget* TJob::HeldRecords() const {
  const TAbstractProcessor* const processor = GetProcessor();
  return processor ? &processor->ReadGate() : nullptr;
}

void TJob::Consume(const TConsumerRecord& aRecord) {
  FConsumer->Consume(aRecord);
}

// The query

const std::string& TJob::GetSQL() const {
  return FParser->Statement();
}

const std::string& TJob::GetFilterQuery() const {
  return FParser->OuterStatement();
}

bool TJob::IsSorted() const {
  return !FParser->OrderBy().empty();
}

int TJob::GetMaxRows() const {
  const int top = FParser->Top();
  // Cutting the inner result short would make the outer statement count, filter or sort the wrong rows.
  if (FCallerMaxRows == 0 || !GetFilterQuery().empty()) return top;
  return top == 0 ? FCallerMaxRows : std::min(top, FCallerMaxRows);
}

int TJob::GetFilterMaxRows() const {
  return GetFilterQuery().empty() ? 0 : FCallerMaxRows;
}

std::string TJob::GetProp(std::string_view aName) const {
  return GetNamedValue(FUrl, aName);
}

const std::string& TJob::GetTableName() const {
  const std::lock_guard lock(FDescriptionLock);
  if (!FTableName) {
    IProvider* const provider = GetProvider();
    if (!provider) throw Exception("Job {} has no data source yet.", FId);
    FTableName = UpperCase(provider->ExpandTableName(FParser->Table().FTableName, GetDefaultCompany()));
    const std::lock_guard known(FLock);
    FKnownTableName = *FTableName;
  }
  return *FTableName;
}

std::string TJob::KnownTableName() const {
  const std::lock_guard lock(FLock);
  return FKnownTableName;
}

const TT24Fields& TJob::SelectedFields() const {
  const std::lock_guard lock(FDescriptionLock);
  if (!FSelectedFields) {
    const std::string& tableName = GetTableName();
    IProvider& provider = *GetProvider();
    const auto tableFields = provider.GetTableFields(tableName, GetDefaultCompany());
    FSelectedFields =
        std::make_unique<TT24Fields>(TT24Fields::Build(GetSQL(), *tableFields, &provider.UDFInfo()));
  }
  return *FSelectedFields;
}

std::string TJob::Prepare() {
  const std::lock_guard starting(FStartLock);
  if (std::exchange(FIsUsed, true)) throw Exception("Job {} has been used already.", FId);
  const TT24Fields columns = GetFilterQuery().empty()
                                 ? SelectedFields()
                                 : TOuterQuery(GetFilterQuery(), SelectedFields(), 0).Fields();
  FConsumer->Prepare(columns);

  auto fields = nlohmann::ordered_json::array();
  for (const TT24Field& field : columns.AsList()) {
    fields.push_back({{"Name", field.Name()}, {"Type", field.SQLiteType()}, {"Size", field.ColumnSize()}});
  }
  const nlohmann::ordered_json answer = {{"FileName", GetFileName()},
                                         {"IsLocal", IsLocalAddress(GetRemoteIp())},
                                         {"TableName", GetTableName()},
                                         {"Fields", std::move(fields)}};
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Its life

TJob& TJob::Start() {
  const std::lock_guard starting(FStartLock);
  if (std::exchange(FIsUsed, true)) throw Exception("Job {} has been used already.", FId);
  {
    const std::lock_guard lock(FLock);
    if (FStatus != jsUnknown) return *this;
    FStartTime = std::chrono::steady_clock::now();
    // Under the lock: a stop that comes between would otherwise find the watch not yet running, and the
    // job's run time would count on for ever.
    FRunSW.Start();
  }
  Logger().Log(llDebug, "Execute statement: {}", GetSQL());
  try {
    StartStages();
  } catch (...) {
    StopStages();
    FRunSW.Stop();
    throw;
  }
  return *this;
}

TJob& TJob::Start(std::function<void()> aMakeStages) {
  const std::lock_guard starting(FStartLock);
  if (std::exchange(FIsUsed, true)) throw Exception("Job {} has been used already.", FId);
  {
    const std::lock_guard lock(FLock);
    if (FStatus != jsUnknown) return *this;
    FStartTime = std::chrono::steady_clock::now();
    FStatus = jsRunning;
    FRunSW.Start();  // under the lock, as above
  }
  Logger().Log(llDebug, "Execute statement: {}", GetSQL());
  FTaskGroup.Run(fmt::format("Job #{}", FId),
                 [this, makeStages = std::move(aMakeStages)] { RunStages(makeStages); });
  return *this;
}

void TJob::RunStages(const std::function<void()>& aMakeStages) {
  try {
    aMakeStages();
    if (IsStopped()) return;
    FEvents.FireStartJobEvent();
    FProcessor->Start();
    FConsumer->Start(FTaskGroup);
  } catch (const std::exception& error) {
    FEvents.FireStopEvent(DescribeError(error));
    return;
  }
  RunProvider();
  // Whoever waits for the task group then waits for the rows too: the processor was not there to be awaited.
  FProcessor->WaitFor();
}

void TJob::StartStages() {
  FEvents.FireStartJobEvent();
  FProcessor->Start();
  FConsumer->Start(FTaskGroup);
  // The provider cannot finish the job before the status says that it runs: that takes this lock.
  const std::lock_guard lock(FLock);
  FTaskGroup.Run(fmt::format("Job #{}", FId), [this] { RunProvider(); });
  if (FStatus == jsUnknown) FStatus = jsRunning;
}

void TJob::RunProvider() {
  try {
    FProvider->Execute(*this);
  } catch (const std::exception& error) {
    FEvents.FireStopEvent(DescribeError(error));
  }
}

TJob& TJob::Cancel(std::string aReason) {
  FEvents.FireStopEvent(std::move(aReason));
  return *this;
}

void TJob::CancelIfRunning() {
  if (GetStatus() == jsRunning) Cancel("Job freed.");
}

void TJob::OnStop(const std::string& aReason) {
  {
    const std::lock_guard lock(FLock);
    // A closed job has given its client all that it will, and keeps the status that it ended with.
    if (FStatus == jsClosed || FIsStopped.exchange(true)) return;
    FStatus = jsCanceled;
    FWasCanceled = true;
    FReason = aReason;
    FException = std::current_exception();
  }
  // A stopped job may wait on a silent host for its rows for ever; its run time ends with the stop.
  FRunSW.Stop();
  FLoadSW.Stop();
  FStatusChanged.notify_all();
  FStop.request_stop();
}

void TJob::OnRecordSelectionFinished() {
  FLoadSW.Stop();
  LogJob(*this, llInfo, "All records selected in {} sec(s)", static_cast<int>(FLoadSW.Seconds()));
}

void TJob::OnSaveFinished() {
  FRunSW.Stop();
  const std::lock_guard lock(FLock);
  if (FStatus == jsRunning) FStatus = jsFinished;
  FStatusChanged.notify_all();
}

// Without the stop event, and so without a change of status.
void TJob::StopStages() {
  FIsStopped = true;
  FStop.request_stop();
}

void TJob::AwaitEnd() {
  { const std::lock_guard starting(FStartLock); }
  if (TAbstractProcessor* const processor = GetProcessor()) processor->WaitFor();
  FTaskGroup.WaitForAll();
}

void TJob::WaitFor() {
  AwaitEnd();
  RaiseFailure();
}

void TJob::RaiseFailure() const {
  const std::lock_guard lock(FLock);
  if (FException) std::rethrow_exception(FException);
}

TJobStatus TJob::WaitWhileRunning(std::chrono::milliseconds aLimit) const {
  std::unique_lock lock(FLock);
  FStatusChanged.wait_for(lock, aLimit, [this] { return FStatus != jsRunning; });
  return FStatus;
}

TJobStatus TJob::Close() {
  TJobStatus before = jsUnknown;
  {
    const std::scoped_lock lock(FStartLock, FLock);
    if (FStatus == jsRunning) throw Exception("Job {} is still running.", FId);
    before = std::exchange(FStatus, jsClosed);
  }
  if (before == jsFinished || before == jsCanceled) LogStatistics();
  Logger().Flush();
  return before;
}

bool TJob::FreeWhatItHeld() {
  if (FIsFreed) return true;
  {
    // Started, and so with its stages, or never to start.
    std::unique_lock starting(FStartLock, std::try_to_lock);
    if (!starting.owns_lock() || GetStatus() != jsClosed) return false;
  }
  TAbstractProcessor* const processor = GetProcessor();
  if (!FTaskGroup.IsIdle() || (processor && !processor->IsDone())) return false;
  if (FIsFreed.exchange(true)) return true;
  if (processor) processor->FreeWhatItHeld();
  if (TAbstractConsumer* const consumer = GetConsumer()) consumer->FreeWhatItHeld();
  // Freed memory stays with the C library, which gives back on its own only what lies at the end of a heap.
  ReleaseFreeMemory();
  return true;
}

// What it reports

TJobStatus TJob::GetStatus() const {
  const std::lock_guard lock(FLock);
  return FStatus;
}

bool TJob::WasCanceled() const {
  const std::lock_guard lock(FLock);
  return FWasCanceled;
}

std::string TJob::GetReason() const {
  const std::lock_guard lock(FLock);
  return FReason;
}

std::string TJob::GetFileName() const {
  const TAbstractConsumer* const consumer = GetConsumer();
  return consumer ? consumer->GetFileName() : std::string();
}

std::optional<std::filesystem::path> TJob::GetNextDataFile() {
  TAbstractConsumer* const consumer = GetConsumer();
  return consumer ? consumer->GetNextDataFile() : std::nullopt;
}

bool TJob::IsRealTime() const {
  const TAbstractConsumer* const consumer = GetConsumer();
  return consumer && consumer->IsRealtime();
}

int TJob::GetRecordCount() const {
  const TAbstractConsumer* const consumer = GetConsumer();
  return consumer ? consumer->GetRecordCount() : -1;
}

int TJob::GetResultRowCount() const {
  const TAbstractConsumer* const consumer = GetConsumer();
  return consumer ? consumer->GetResultRowCount() : -1;
}

int TJob::GetRPS() const {
  if (!GetConsumer()) return 0;
  return FLoadSW.Seconds() > 0 ? FLoadSW.Rate(FRawRecordCount) : GetRecordCount();
}

int TJob::GetPPS() const {
  const TAbstractProcessor* const processor = GetProcessor();
  return processor ? processor->RPS() : 0;
}

int TJob::GetWPS() const {
  const TAbstractConsumer* const consumer = GetConsumer();
  return consumer ? consumer->GetRPS() : 0;
}

std::chrono::steady_clock::time_point TJob::StartTime() const {
  const std::lock_guard lock(FLock);
  return FStartTime;
}

int TJob::GetAvgCpuUsage() const {
  return static_cast<int>(FMonitor.AvgCPUPercent(StartTime()));
}

int TJob::GetMaxMemUsed() const {
  return static_cast<int>(FMonitor.MaxMBUsed(StartTime()));
}

void TJob::LogStatistics() const {
  const TAbstractProcessor* const processor = GetProcessor();
  if (!processor) return;  // cancelled while it was being made
  const int seconds = GetRunTime();
  const auto bytes = static_cast<double>(FRawBytes);
  const auto records = static_cast<double>(FRawRecordCount);
  const double averageBytes = records > 0 ? std::round(bytes / records) : 0;
  LogJob(
      *this, llInfo,
      "{:02}:{:02}:{:02}, {} recs, {} SPU/{} PRC, {}/{}/{}, Avg/Tot: {}KB/{}MB, CPU: {}%, RAM: {} MB, {}\r\n",
      seconds / 3600, seconds / 60 % 60, seconds % 60, GetRecordCount(), SpuCount(), processor->WorkerCount(),
      GetRPS(), GetPPS(), GetWPS(), FormatNumber(averageBytes / 1024), FormatNumber(bytes / (1024 * 1024)),
      GetAvgCpuUsage(), GetMaxMemUsed(), GetProvider()->GetInfo());
}

}  // namespace dravik
