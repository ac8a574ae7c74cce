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
  FQueue =
      FPool.RegisterWorker<TT24RawRecord>(*this, {.FName = fmt::format("Processor Job #{}", FJob.GetId()),
                                                  .FLimit = 10'000,
                                                  .FTakeSize = TakeSize(),
                                                  .FStop = FJob.StopToken()});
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

void TAbstractProcessor::OnQueueFinished() {
  StopJobOnError(FJob, [this] { FJob.Events().FireProcessFinishedEvent(); });
}

}  // namespace dravik
