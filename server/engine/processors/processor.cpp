#include "server/engine/processors/processor.h"

namespace dravik {

TAbstractProcessor::TAbstractProcessor(const TProcessorSetting& aSetting)
    : FJob(aSetting.FJob),
      FConsumer(aSetting.FConsumer),
      FFieldInfo(PrepareFields(FJob.SelectedFields(), FJob.IsAutoExpand())),
      FPool(aSetting.FPool),
      FWorkplaces([this] { return TWorkplace{.FRow = TConsumerRecord(FFieldInfo.size())}; }),
      FSelectionFinished(FJob.Events().RegisterSubscriber<TRecordSelectionFinishedEvent>(
          [this](auto&) { OnRecordSelectionFinished(); })) {}

void TAbstractProcessor::Start() {
  // No limit of its own: the records are counted from their reading, and a reader that finds no room
  // waits at the gate of its queue instead of inside Enqueue, where it would hold a thread of every job.
  FQueue =
      FPool.RegisterWorker<TT24RawRecord>(*this, {.FName = fmt::format("Processor Job #{}", FJob.GetId()),
                                                  .FTakeSize = TakeSize(),
                                                  .FStop = FJob.StopToken(),
                                                  .FGate = FConsumer.RoomGate(),
                                                  .FHeldIn = &FHeld,
                                                  .FMaxVisitors = kMostThreads});
  FIsStarted = true;
}

void TAbstractProcessor::Enqueue(std::span<TT24RawRecord> aRecords) {
  FRecordCount += std::ssize(aRecords);
  FQueue->EnqueueAll(aRecords);
}

void TAbstractProcessor::WaitFor() {
  if (FIsStarted) FQueue->WaitFor();
}

void TAbstractProcessor::OnRecordSelectionFinished() {
  FQueue->Finish();
  LogJob(FJob, llInfo, "{} records pushed to queue. Queue size = {}", FRecordCount.load(), FQueue->Count());
}

void TAbstractProcessor::ProcessElement(TT24RawRecord& aElement) {
  StopJobOnError(FJob, [&] { Process(aElement, FWorkplaces.Value()); });
}

void TAbstractProcessor::OnWorkerFinished() {
  StopJobOnError(FJob, [this] { FConsumer.Flush(); });
}

void TAbstractProcessor::OnVisitEnd() {
  FWorkplaces.Release();
  FConsumer.EndVisit();
}

void TAbstractProcessor::OnQueueFinished() {
  StopJobOnError(FJob, [this] { FJob.Events().FireProcessFinishedEvent(); });
}

}  // namespace dravik
