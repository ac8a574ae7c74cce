#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// One column of a row. An empty text is NULL.
class TRecordItem {
 public:
  std::string_view Value() const { return FIsOwned ? std::string_view(FValueAsString) : FValue; }

  // Without a copy: the text must stay as it is until the row has been consumed.
  void Refer(std::string_view aValue) {
    FValue = aValue;
    FIsOwned = false;
  }

  // Empties the item and gives its own text to fill. That keeps its capacity from row to row.
  std::string& Own() {
    FValueAsString.clear();
    FIsOwned = true;
    return FValueAsString;
  }

 private:
  std::string_view FValue;
  std::string FValueAsString;
  bool FIsOwned = false;
};

// One output row on its way to a consumer. A thread fills the same row again and again, so a consumer copies
// what it keeps.
class TConsumerRecord {
 public:
  explicit TConsumerRecord(std::size_t aFieldCount) : FData(aFieldCount) {}

  const std::vector<TRecordItem>& Data() const { return FData; }
  TRecordItem& Item(std::size_t aFieldNumber) { return FData[aFieldNumber]; }
  // Keeps a copy. Columns count from 0.
  void SetFieldValue(std::size_t aFieldNumber, std::string_view aValue) {
    FData.at(aFieldNumber).Own().assign(aValue);
  }

  // Readers sort by these two: the record's place in the selection, then the row's place in its record.
  int GetIndex1() const { return FIndex1; }
  int GetIndex2() const { return FIndex2; }
  void SetIndex1(int aIndex) { FIndex1 = aIndex; }
  void SetIndex2(int aIndex) { FIndex2 = aIndex; }

 private:
  std::vector<TRecordItem> FData;
  int FIndex1 = 0;
  int FIndex2 = 0;
};

}  // namespace dravik
