#include "server/engine/consumers/odbc_consumer.h"

#include "platform/number_text.h"
#include "protocol/files/file_pack.h"
#include "server/engine/consumers/consumer_list.h"
#include "server/engine/results/outer_query.h"
#include "server/engine/results/result_file.h"
#include "server/foundation/server_config.h"
#include "server/foundation/sys_log.h"

namespace dravik {
TODBCConsumer::TODBCConsumer(IJobInfo& aJob, const TServerConfig& aConfig)
    : TAbstractConsumer(aJob),
      FConfig(aConfig),
      FSelectedFields(aJob.SelectedFields()),
      // Unbounded here, for the threads that hand batches over belong to every job: they are held back at
      // FRoom before they take records.
      FQueue(*this, {.FName = fmt::format("Merge {}", aJob.GetId())}),
      FOnStop(aJob.StopToken(), [this] { FQueue.Cancel(); }) {}

void TODBCConsumer::Prepare(const TT24Fields& aFields) {
  CreateDatabase(aFields);
  FFiles.Release();
  GlobalSysLog().Save(fmt::format("Prepared {} fields", aFields.Count()));
  FFiles.NextFile();
}

void TODBCConsumer::OnJobStart() {
  CreateDatabase(FSelectedFields);
  TAbstractConsumer::OnJobStart();
}

void TODBCConsumer::CreateDatabase(const TT24Fields& aFields) {
  const std::string createSQL = CreateTableSQL(aFields);
  Logger().Log(llDebug, "Creating Data table: {}", createSQL);
  TOwnedFile file = FConfig.TempFile();
  TSqliteDatabase database = OpenResultForWriting(file.Path());
  database.Execute(createSQL);
  database.Close();
  ReplaceResult(file.Release());
}

void TODBCConsumer::ConsumeRecord(const TConsumerRecord& aRecord) {
  TBatch& batch = FBatches.Value();
  if (!batch) batch = EmptyBatch();
  batch->Save(aRecord);
  if (batch->IsFull()) HandOver(batch);
}

TODBCConsumer::TBatch TODBCConsumer::EmptyBatch() {
  std::unique_lock lock(FMergedLock);
  if (FMerged.empty()) {
    lock.unlock();
    return std::make_unique<TODBCSaver>(FSelectedFields);
  }
  TBatch batch = std::move(FMerged.back());
  FMerged.pop_back();
  lock.unlock();
  batch->Clear();
  return batch;
}

void TODBCConsumer::Flush() {
  HandOver(FBatches.Value());
}

void TODBCConsumer::HandOver(TBatch& aBatch) {
  if (aBatch) FQueue.Enqueue(std::move(aBatch));
}

void TODBCConsumer::OnProcessFinished() {
  // The rows of an aggregate come from the provider's thread, which nobody tells to flush. After a stop, that
  // thread may still be at work.
  if (!FJob.IsStopped()) FBatches.ForEach([this](TBatch& batch) { HandOver(batch); });
  FQueue.Finish();
}

bool TODBCConsumer::TMergeRoom::TryEnter() {
  if (HasRoom()) return true;
  FShut = true;
  return HasRoom();
}

void TODBCConsumer::TMergeRoom::Made() {
  if (!FShut || !FShut.exchange(false)) return;
  const auto waiting = static_cast<std::size_t>(FQueue.Count());
  Opened(waiting < kMaxWaitingBatches ? kMaxWaitingBatches - waiting : 1);
}

void TODBCConsumer::ProcessQueueElement(TBatch& aBatch) {
  FRoom.Made();
  StopJobOnError(FJob, [&] {
    aBatch->SaveTo(FResult, FJob.StopToken());
    const std::lock_guard lock(FMergedLock);
    FMerged.push_back(std::move(aBatch));
  });
}

void TODBCConsumer::OnWorkerFinish() noexcept {
  const std::lock_guard lock(FMergedLock);
  FMerged.clear();
}

void TODBCConsumer::OnFinish() {
  FRoom.Made();
  StopJobOnError(FJob, [&] {
    if (!FJob.IsStopped()) CreateResultIndex(FResult, FJob.StopToken());
    LogJob(FJob, llInfo, "File size: {} MB", SizeInMB());
    if (!FJob.IsStopped() && !FJob.GetFilterQuery().empty()) ApplyOuterQuery();
    if (!FJob.IsStopped() && !FPacker.empty()) PackFiles();
  });
  if (FJob.IsStopped()) {
    DeleteUnreleasedFiles();
  } else {
    FFiles.Release();
  }
  FinishSaving();
}

int TODBCConsumer::GetResultRowCount() const {
  const int filtered = FFilteredRowCount;
  return filtered >= 0 ? filtered : GetRecordCount();
}

void TODBCConsumer::ApplyOuterQuery() {
  try {
    const TOuterQuery query(FJob.GetFilterQuery(), FSelectedFields, FJob.GetFilterMaxRows());
    TOwnedFile file = FConfig.TempFile();
    const std::int64_t rowCount = query.Run(FResult, file.Path(), FJob.StopToken());
    ReplaceResult(file.Release());
    FFilteredRowCount = static_cast<int>(rowCount);
    LogJob(FJob, llInfo, "Filtered record count: {}, Filtered file size: {} MB", rowCount, SizeInMB());
  } catch (const std::exception& error) {
    FJob.Events().FireStopEvent(DescribeError(error));
  }
}

void TODBCConsumer::PackFiles() {
  const std::filesystem::path packed = GetFilePack(FPacker)->Pack(FResult);
  FFiles.Clear();  // the packer has deleted its source
  ReplaceResult(packed);
  GlobalSysLog().Save("File packed");
}

void TODBCConsumer::ReplaceResult(const std::filesystem::path& aFile) {
  FFiles.DeleteAll();
  FFiles.AddFile(aFile);
  FResult = aFile;
}

std::string TODBCConsumer::SizeInMB() const {
  return FormatNumber(static_cast<double>(FFiles.Size()) / (1024 * 1024));
}

void RegisterODBCConsumers(TConsumerList& aConsumers, const TServerConfig& aConfig) {
  for (const std::string_view name : {"jdbc", "odbc", "jdbc_realtime", "odbc_realtime"}) {
    aConsumers.Register(name,
                        [&aConfig](IJobInfo& job) { return std::make_unique<TODBCConsumer>(job, aConfig); });
  }
}

}  // namespace dravik
