#include <cmath>

#include "server/pipeline/stopwatch.h"
#include "server/pipeline/worker_pool.h"
#include "server/providers/abstract_provider.h"
#include "server/sql/sql_parser.h"

namespace dravik {
namespace {

// Expanding a record takes its content, whichever column asks for it.
bool IsIdAlone(const TT24Fields& aFields) {
  if (aFields.Count() != 1) return false;
  const TT24Field& field = aFields.GetField(0);
  return field.Index() == 0 && field.IsDataField() && !field.IsLocalField() && !field.ExpandRecord();
}

}  // namespace

void TAbstractProvider::Execute(IJobInfo& aJob) {
  FJob = &aJob;
  FJobId = aJob.GetId();
  const std::stop_callback onStop(aJob.StopToken(), [this] { FStop.request_stop(); });
  std::unique_ptr<TWorkerQueue<TT24RawRecord>> queue;
  try {
    TWorkerPool& pool = FContext.SPUPool();
    pool.SetCount(aJob.SpuCount());
    // A slow host then holds no more of the threads that every job shares than the job's own count.
    const auto spuCount = static_cast<std::size_t>(aJob.SpuCount());
    queue = pool.RegisterWorker<TT24RawRecord>(*this, {.FName = fmt::format("Job #{}", FJobId),
                                                       .FLimit = QueueLimit(),
                                                       .FStop = aJob.StopToken(),
                                                       .FGate = aJob.ReadGate(),
                                                       .FMaxVisitors = spuCount});
    FJobTable = FindTable(aJob.GetTableName());
    if (aJob.GetParsedSQL().HasAggregates()) {
      ExecuteAsSingleStatement();
    } else {
      PushIds(*queue);
    }
  } catch (const std::exception& error) {
    aJob.Events().FireStopEvent(DescribeError(error));
  }
  if (queue) {
    queue->Finish();
    queue->WaitFor();
  }
}

void TAbstractProvider::PushIds(TWorkerQueue<TT24RawRecord>& aQueue) {
  TStopwatch stopwatch;
  stopwatch.Start();
  FOnlyIdSelected = IsIdAlone(Job().SelectedFields());
  const TT24RecordType recordType = RecordTypeByName(FJobTable.FRecType);
  if (Job().IsStopped()) return;
  const std::unique_ptr<IIdList> ids = SelectIds();
  if (Job().IsStopped()) return;

  LogJob(Job(), llInfo, "Ids selected in {} second(s)", std::lround(stopwatch.Seconds()));
  Job().Events().FireStartRecordSelectionEvent();
  int count = 0;
  while (!Job().IsStopped() && ids->Next()) {
    aQueue.Enqueue({.FRecordType = recordType,
                    .FId = ids->GetId(),
                    .FIndex = count++,
                    .FRecordSize = ids->RecordSize()});
  }
  Job().Events().FireIdsSelectedEvent();
  LogJob(Job(), llDebug, "{} ids pushed to queue in {} second(s)", count, std::lround(stopwatch.Seconds()));
}

void TAbstractProvider::ProcessElement(TT24RawRecord& aElement) {
  if (!Job().IsStopped()) StopJobOnError(Job(), [&] { ReadRecords(aElement); });
}

void TAbstractProvider::OnWorkerFinished() {
  if (!Job().IsStopped()) StopJobOnError(Job(), [this] { FlushRecords(); });
}

void TAbstractProvider::OnQueueFinished() {
  StopJobOnError(Job(), [this] { FinishSelection(); });
}

void TAbstractProvider::FinishSelection() {
  if (!Job().IsStopped()) Job().Events().FireRecordSelectionFinishedEvent();
}

}  // namespace dravik
