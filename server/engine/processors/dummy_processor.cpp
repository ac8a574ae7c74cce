#include "server/engine/processors/dummy_processor.h"

#include "platform/thread.h"

namespace dravik {

TDummyFlatProcessor::TDummyFlatProcessor(const TProcessorSetting& aSetting,
                                         std::chrono::milliseconds aSleepTime)
    : TFlatProcessor(aSetting), FSleepTime(aSleepTime), FParsed{.FRow = TConsumerRecord(FFieldInfo.size())} {}

std::size_t TDummyFlatProcessor::TakeSize() const {
  return FSleepTime.count() > 0 ? 1 : TFlatProcessor::TakeSize();
}

void TDummyFlatProcessor::Process(TT24RawRecord& aRaw, TWorkplace& /*aPlace*/) {
  if (FSleepTime.count() > 0) SleepUnlessStopped(FJob.StopToken(), FSleepTime);
  const int index = aRaw.FIndex;
  std::optional<TConsumerRecord>& row = FRows.Value();
  if (!row) {
    const std::lock_guard lock(FLock);
    if (!std::exchange(FProcessed, true)) BuildConsumerRecord(aRaw, FParsed);
    row = FParsed.FRow;
  }
  row->SetIndex1(index);
  FConsumer.Consume(*row);
}

}  // namespace dravik
