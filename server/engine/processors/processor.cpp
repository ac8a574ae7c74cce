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

// The pool would only log the error, and the job would end as a success that lacks rows.
template <typename TStep>
void TAbstractProcessor::StopJobOnError(const TStep& aStep) {
  try {
    aStep();
  } catch (const std::exception& error) {
    FJob.Events().FireStopEvent(error.what());
  }
}

void TAbstractProcessor::ProcessElement(TT24RawRecord& aElement) {
  StopJobOnError([&] { Process(aElement, FWorkplaces.Value()); });
}

void TAbstractProcessor::OnWorkerFinished() {
  StopJobOnError([this] { FConsumer.Flush(); });
}

void TAbstractProcessor::OnQueueFinished() {
  StopJobOnError([this] { FJob.Events().FireProcessFinishedEvent(); });
}

}  // namespace dravik
