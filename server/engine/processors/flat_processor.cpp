#include "server/engine/processors/flat_processor.h"

namespace dravik {

void TFlatProcessor::Process(TT24RawRecord& aRaw, TWorkplace& aPlace) {
  BuildConsumerRecord(aRaw, aPlace);
  FConsumer.Consume(aPlace.FRow);
}

void TFlatProcessor::BuildConsumerRecord(TT24RawRecord& aRaw, TWorkplace& aPlace) const {
  aPlace.FRecord.Parse(std::move(aRaw));
  aPlace.FRow.SetIndex1(aPlace.FRecord.GetIndex());
  for (std::size_t column = 0; column < FFieldInfo.size(); ++column) {
    FFieldInfo[column].FillItem(aPlace.FRecord, aPlace.FRow.Item(column));
  }
}

}  // namespace dravik
