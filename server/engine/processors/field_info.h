#pragma once

#include <string>
#include <vector>

#include "server/model/record.h"
#include "server/pipeline/consumer_record.h"

namespace dravik {

class TT24Fields;

// Where the text of a column comes from.
enum TFieldSource { fsRecordId, fsConstant, fsTableField, fsDerivedValue };

// What a processor needs to know of one selected field; worked out once for a job.
struct TFieldInfoRec {
  // For the two sources that are fields.
  const TFieldRec& FieldOf(const TT24Record& aRecord) const {
    return FSource == fsDerivedValue ? aRecord.GetUDFField(FIndex) : aRecord.GetField(FIndex);
  }

  // What the column shows when it is not expanded. The item refers to the record or to this object.
  void FillItem(const TT24Record& aRecord, TRecordItem& aItem) const;

  TFieldSource FSource = fsTableField;
  int FIndex = 0;  // among the record's fields or among its derived values, from 0
  std::string FConstValue;

  // A local field is one value of LOCAL.REF, so its own values are that value's sub-values and it has no
  // sub-values itself.
  bool FIsLocalField = false;
  int FLocalFieldIndex = 0;

  // From 1; 0 for the whole, -1 for the last.
  int FValueNumber = 0;
  int FSubValueNumber = 0;

  bool FExpandRecord = false;
  bool FExpandValues = false;
  bool FExpandSubValues = false;
  bool FIsValueNumber = false;
  bool FIsSubvalueNumber = false;
};

std::vector<TFieldInfoRec> PrepareFields(const TT24Fields& aSelectedFields, bool aAutoExpand);

}  // namespace dravik
