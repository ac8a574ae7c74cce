#include "server/model/record_list.h"

#include <algorithm>

#include "platform/ascii.h"

namespace dravik {

TT24Records& TT24Records::Sort(int aColNo) {
  std::ranges::stable_sort(FList, {}, [aColNo](const TT24RecordPtr& record) {
    return aColNo == kById ? record->GetId() : record->GetField(aColNo).FText;
  });
  return *this;
}

TT24RecordPtr TT24Records::Find(int aColNo, std::string_view aValue) const {
  const auto found = std::ranges::find_if(FList, [&](const TT24RecordPtr& record) {
    return aColNo < record->GetFieldCount() && SameText(record->GetField(aColNo).FText, aValue);
  });
  return found == FList.end() ? nullptr : *found;
}

}  // namespace dravik
