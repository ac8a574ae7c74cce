#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "server/engine/processors/flat_processor.h"

namespace dravik {

// For load tests, which measure the reading alone: it parses the first record only, and repeats that row for
// every other.
class TDummyFlatProcessor final : public TFlatProcessor {
 public:
  // Sleeps aSleepTime for each record.
  TDummyFlatProcessor(const TProcessorSetting& aSetting, std::chrono::milliseconds aSleepTime);

 private:
  void Process(TT24RawRecord& aRaw, TWorkplace& aPlace) override;
  std::size_t TakeSize() const override;

  const std::chrono::milliseconds FSleepTime;
  std::mutex FLock;  // guards the next two; they do not change once a thread has its copy of the row
  bool FProcessed = false;
  TWorkplace FParsed;
  TWorkerResource<std::optional<TConsumerRecord>> FRows;
};

}  // namespace dravik
