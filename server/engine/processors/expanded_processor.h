#pragma once

#include "server/engine/processors/processor.h"

namespace dravik {

// A block of rows for each record: one for each value position and, when sub-values are expanded, for each
// sub-value position within it. Each column shows what it has at the row's position.
class TExpandedProcessor final : public TAbstractProcessor {
 public:
  explicit TExpandedProcessor(const TProcessorSetting& aSetting);

 private:
  // From 0.
  struct TPosition {
    int FValue;
    int FSubValue;
  };

  void Process(TT24RawRecord& aRaw, TWorkplace& aPlace) override;
  void ConsumeRows(const TT24Record& aRecord, TConsumerRecord& aRow);
  int ValuesCount(const TT24Record& aRecord) const;
  int SubValuesCount(const TT24Record& aRecord, int aValue) const;
  void FillItem(const TFieldInfoRec& aInfo, const TT24Record& aRecord, TPosition aPosition,
                TRecordItem& aItem) const;

  const bool FAreSubvaluesExpanded;
  const bool FIsRecordExpanded;
};

}  // namespace dravik
