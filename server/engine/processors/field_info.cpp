#include "server/engine/processors/field_info.h"

#include <map>

#include "server/model/t24_fields.h"

namespace dravik {
namespace {

// The place, from 0, that a value or sub-value number picks among aCount.
int PlaceOf(int aNumber, int aCount) {
  return (aNumber == -1 ? aCount : aNumber) - 1;
}

std::string_view PickText(const TFieldRec& aField, int aValueNumber, int aSubValueNumber) {
  if (aValueNumber == 0) return aField.FText;
  const TValueRec& value = aField.Value(PlaceOf(aValueNumber, aField.Count()));
  return aSubValueNumber == 0 ? value.FText : value.SubValue(PlaceOf(aSubValueNumber, value.Count()));
}

void FillFromLocalField(const TValueRec& aLocalField, int aValueNumber, TRecordItem& aItem) {
  if (aValueNumber != 0) {
    aItem.Refer(aLocalField.SubValue(PlaceOf(aValueNumber, aLocalField.Count())));
  } else if (aLocalField.Count() <= 1) {
    aItem.Refer(aLocalField.FText);
  } else {
    // Joined anew: replacing the marks in the joined text would also hit every "ü" of the data.
    std::string& text = aItem.Own().append(aLocalField.FSubValues.front());
    for (const std::string_view value : aLocalField.FSubValues.subspan(1))
      text.append(kValueMark).append(value);
  }
}

TFieldInfoRec InfoOf(const TT24Field& aField, bool aAutoExpand) {
  TFieldInfoRec info{.FSource = aField.Index() == 0 ? fsRecordId : fsTableField,
                     .FIndex = aField.Index() - 1,
                     .FIsLocalField = aField.IsLocalField(),
                     .FLocalFieldIndex = aField.LocalFieldIdx(),
                     .FValueNumber = aField.ValueNumber(),
                     .FSubValueNumber = aField.SubValueNumber(),
                     .FExpandRecord = aField.ExpandRecord(),
                     .FExpandValues = aField.ExpandValues(),
                     .FExpandSubValues = aField.ExpandSubvalues(),
                     .FIsValueNumber = aField.IsValueNumber(),
                     .FIsSubvalueNumber = aField.IsSubValueNumber()};
  // A column that picks a value by its number shows that value, whatever the connection asks for.
  if (aAutoExpand && aField.IsMultiValue() && aField.ValueNumber() == 0) info.FExpandSubValues = true;
  if (info.FIsLocalField && info.FExpandSubValues) {
    info.FExpandSubValues = false;
    info.FExpandValues = true;
  }
  return info;
}

}  // namespace

void TFieldInfoRec::FillItem(const TT24Record& aRecord, TRecordItem& aItem) const {
  if (FSource == fsRecordId) {
    aItem.Refer(aRecord.GetId());
  } else if (FSource == fsConstant) {
    aItem.Refer(FConstValue);
  } else if (FIsLocalField) {
    FillFromLocalField(FieldOf(aRecord).Value(FLocalFieldIndex), FValueNumber, aItem);
  } else {
    aItem.Refer(PickText(FieldOf(aRecord), FValueNumber, FSubValueNumber));
  }
}

std::vector<TFieldInfoRec> PrepareFields(const TT24Fields& aSelectedFields, bool aAutoExpand) {
  // A host sends the derived values kind by kind, each kind in the order of the select list.
  const auto udfCount = static_cast<int>(aSelectedFields.Count(fkUDF));
  const auto linkCount = static_cast<int>(aSelectedFields.Count(fkLink));
  std::map<TFieldKind, int> nextDerived = {{fkUDF, 0}, {fkLink, udfCount}, {fkEval, udfCount + linkCount}};

  std::vector<TFieldInfoRec> infos;
  for (const TT24Field& field : aSelectedFields.AsList()) {
    if (field.FieldKind() == fkConst) {
      infos.push_back({.FSource = fsConstant, .FConstValue = field.ConstValue()});
      continue;
    }
    TFieldInfoRec& info = infos.emplace_back(InfoOf(field, aAutoExpand));
    if (IsDerivedKind(field.FieldKind())) {
      info.FSource = fsDerivedValue;
      info.FIndex = nextDerived[field.FieldKind()]++;
      info.FIsLocalField = false;  // of a link to one, the host sends that local field alone
    }
  }
  return infos;
}

}  // namespace dravik
