#include "server/engine/consumers/consumer.h"

#include <algorithm>
#include <limits>

#include "server/foundation/sys_log.h"

namespace dravik {

TAbstractConsumer::TAbstractConsumer(IJobInfo& aJob) : FJob(aJob) {
  TJobEvents& events = aJob.Events();
  FSubscriptions.push_back(events.RegisterSubscriber<TStartJobEvent>([this](auto&) { OnJobStart(); }));
  FSubscriptions.push_back(
      events.RegisterSubscriber<TProcessFinishedEvent>([this](auto&) { OnProcessFinished(); }));
  FSubscriptions.push_back(events.RegisterSubscriber<TStopEvent>([this](auto&) { FSW.Stop(); }));
}

TAbstractConsumer::~TAbstractConsumer() {
  DeleteUnreleasedFiles();
}

void TAbstractConsumer::Consume(const TConsumerRecord& aRecord) {
  ConsumeRecord(aRecord);
  std::atomic<std::int64_t>& count = FRecordCounts.Value();
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

int TAbstractConsumer::GetRecordCount() const {
  std::int64_t total = 0;
  FRecordCounts.ForEach([&total](const auto& count) { total += count.load(std::memory_order_relaxed); });
  return static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
}

void TAbstractConsumer::OnJobStart() {
  FSW.Start();
}

void TAbstractConsumer::FinishSaving() {
  FSW.Stop();
  FIsFinished = true;
  FJob.Events().FireSaveFinishedEvent();
}

void TAbstractConsumer::DeleteUnreleasedFiles() {
  if (FFiles.DeleteUnreleased()) GlobalSysLog().Save("File on server deleted");
}

}  // namespace dravik
