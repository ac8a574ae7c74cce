#include <cstdint>
#include <cstdlib>

#include "server/model/record.h"

namespace {

using namespace dravik;

// Reads every text, and holds the joined ones against their pieces.
void Check(const TFieldRec& aField) {
  std::string joined;
  for (int value = 0; value < aField.Count(); ++value) {
    if (value > 0) joined += kValueMark;
    for (int subValue = 0; subValue < aField.Value(value).Count(); ++subValue) {
      if (subValue > 0) joined += kSubValueMark;
      joined += aField.Value(value).SubValue(subValue);
    }
  }
  if (joined != aField.FText) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  static const auto kMarks = std::make_shared<TT24Marks>(TT24Marks{"ÿ", "þ", "]]", "\\"});
  TT24Record record;
  for (const TT24RecordType type : {rtXML, rtBlob, rtJbase, rtConcat, rtXMLConcat}) {
    try {
      record.Parse({.FRecordType = type,
                    .FContent = std::string(reinterpret_cast<const char*>(aData), aSize),
                    .FMarks = aSize % 2 == 0 ? kMarks : nullptr});
    } catch (const EInvalidRecord&) {
    }
    for (int field = 0; field < record.GetFieldCount(); ++field) Check(record.GetField(field));
    for (int field = 0; field < record.GetUDFCount(); ++field) Check(record.GetUDFField(field));
  }
  return 0;
}
