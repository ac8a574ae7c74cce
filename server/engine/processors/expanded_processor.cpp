#include "server/engine/processors/expanded_processor.h"

#include <algorithm>
#include <string>

namespace dravik {
namespace {

bool DependsOnPosition(const TFieldInfoRec& aInfo) {
  if (aInfo.FSource == fsRecordId || aInfo.FSource == fsConstant) return false;
  return aInfo.FIsValueNumber || aInfo.FIsSubvalueNumber || aInfo.FExpandSubValues || aInfo.FExpandValues;
}

int OwnValueCount(const TFieldInfoRec& aInfo, const TFieldRec& aField) {
  return aInfo.FIsLocalField ? aField.Value(aInfo.FLocalFieldIndex).Count() : aField.Count();
}

// How many value positions one column asks for.
int PositionsOf(const TFieldInfoRec& aInfo, const TT24Record& aRecord) {
  if (aInfo.FSource == fsRecordId || aInfo.FSource == fsConstant) return 0;
  const int count = OwnValueCount(aInfo, aInfo.FieldOf(aRecord));
  if (aInfo.FSource == fsDerivedValue || aInfo.FIsLocalField) return count;
  if (aInfo.FExpandRecord) return aRecord.GetDataFieldCount();
  return aInfo.FValueNumber == 0 ? count : 0;
}

void FillWithNumber(bool aIsShown, int aPlace, TRecordItem& aItem) {
  std::string& text = aItem.Own();
  if (aIsShown) text = std::to_string(aPlace + 1);
}

}  // namespace

TExpandedProcessor::TExpandedProcessor(const TProcessorSetting& aSetting)
    : TAbstractProcessor(aSetting),
      FAreSubvaluesExpanded(std::ranges::any_of(FFieldInfo, &TFieldInfoRec::FExpandSubValues)),
      FIsRecordExpanded(std::ranges::any_of(FFieldInfo, &TFieldInfoRec::FExpandRecord)) {}

void TExpandedProcessor::Process(TT24RawRecord& aRaw, TWorkplace& aPlace) {
  try {
    aPlace.FRecord.Parse(std::move(aRaw));
    ConsumeRows(aPlace.FRecord, aPlace.FRow);
  } catch (...) {
    Logger().Log(llError, "Failed to parse record \"{}\"", aPlace.FRecord.GetId());
    throw;
  }
}

void TExpandedProcessor::ConsumeRows(const TT24Record& aRecord, TConsumerRecord& aRow) {
  aRow.SetIndex1(aRecord.GetIndex());
  for (std::size_t column = 0; column < FFieldInfo.size(); ++column) {
    if (!DependsOnPosition(FFieldInfo[column])) FFieldInfo[column].FillItem(aRecord, aRow.Item(column));
  }

  int rowNumber = 0;
  const int valuesCount = ValuesCount(aRecord);
  for (int value = 0; value < valuesCount; ++value) {
    const int subValuesCount = SubValuesCount(aRecord, value);
    for (int subValue = 0; subValue < subValuesCount; ++subValue) {
      for (std::size_t column = 0; column < FFieldInfo.size(); ++column) {
        const TFieldInfoRec& info = FFieldInfo[column];
        if (DependsOnPosition(info)) FillItem(info, aRecord, {value, subValue}, aRow.Item(column));
      }
      aRow.SetIndex2(++rowNumber);
      FConsumer.Consume(aRow);
    }
  }
}

int TExpandedProcessor::ValuesCount(const TT24Record& aRecord) const {
  int count = 1;
  for (const TFieldInfoRec& info : FFieldInfo) count = std::max(count, PositionsOf(info, aRecord));
  return count;
}

int TExpandedProcessor::SubValuesCount(const TT24Record& aRecord, int aValue) const {
  int count = 1;
  if (!FAreSubvaluesExpanded) return count;
  for (const TFieldInfoRec& info : FFieldInfo) {
    if (info.FSource != fsTableField || info.FIsLocalField || info.FSubValueNumber != 0) continue;
    count = std::max(count, info.FieldOf(aRecord).Value(aValue).Count());
  }
  return count;
}

void TExpandedProcessor::FillItem(const TFieldInfoRec& aInfo, const TT24Record& aRecord, TPosition aPosition,
                                  TRecordItem& aItem) const {
  const TFieldRec& field = aInfo.FieldOf(aRecord);
  const TValueRec& value = field.Value(aPosition.FValue);
  if (aInfo.FIsValueNumber) {
    FillWithNumber(FIsRecordExpanded || aPosition.FValue < OwnValueCount(aInfo, field), aPosition.FValue,
                   aItem);
  } else if (aInfo.FIsSubvalueNumber) {
    FillWithNumber(!aInfo.FIsLocalField && aPosition.FSubValue < value.Count(), aPosition.FSubValue, aItem);
  } else if (aInfo.FExpandSubValues) {
    // A value without sub-values of its own belongs to every sub-value row of its position.
    aItem.Refer(value.Count() == 1 ? value.FText : value.SubValue(aPosition.FSubValue));
  } else if (aInfo.FIsLocalField) {
    aItem.Refer(field.Value(aInfo.FLocalFieldIndex).SubValue(aPosition.FValue));
  } else if (aInfo.FExpandRecord) {
    aItem.Refer(aRecord.GetRecordExpandValue(aPosition.FValue));
  } else {
    aItem.Refer(value.FText);
  }
}

}  // namespace dravik
