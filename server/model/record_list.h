#pragma once

#include <string_view>
#include <vector>

#include "server/model/record.h"

namespace dravik {

// A whole table as parsed records. A copy shares the records, so whoever needs a cached list in another
// order sorts a copy.
class TT24Records {
 public:
  static constexpr int kById = -1;

  void Add(TT24RawRecord aRaw) { FList.push_back(ToT24Record(std::move(aRaw))); }

  // By the bytes of a field (from 0), or kById.
  TT24Records& Sort(int aColNo);
  // The first record whose field has that text, ignoring case; null when there is none.
  TT24RecordPtr Find(int aColNo, std::string_view aValue) const;

  int Count() const { return static_cast<int>(FList.size()); }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 private:
  std::vector<TT24RecordPtr> FList;
};

}  // namespace dravik
