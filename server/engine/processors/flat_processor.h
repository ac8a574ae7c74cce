#pragma once

#include "server/engine/processors/processor.h"

namespace dravik {

// One row for each record.
class TFlatProcessor : public TAbstractProcessor {
 public:
  using TAbstractProcessor::TAbstractProcessor;

 protected:
  void Process(TT24RawRecord& aRaw, TWorkplace& aPlace) override;
  void BuildConsumerRecord(TT24RawRecord& aRaw, TWorkplace& aPlace) const;
};

}  // namespace dravik
