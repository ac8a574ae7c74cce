#include "samples/table.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/error.h"

namespace dravik::samples {
namespace {

std::string_view Piece(std::string_view aText, char aMark, int aNumber) {
  const std::vector<std::string_view> pieces = Split(aText, aMark);
  const auto place = static_cast<std::size_t>(aNumber - 1);
  return place < pieces.size() ? pieces[place] : std::string_view();
}

std::vector<std::string_view> RawValues(const TApplication& aApplication, const TColumn& aColumn,
                                        const TRecord& aRecord) {
  if (aApplication.FIsConcat && aColumn.FNumber != 0) return Split(aRecord.FContent, kFieldMark);
  const std::string_view field = aRecord.Field(aColumn.FNumber);
  if (aColumn.FLocalPlace == 0) return Split(field, kValueMark);
  return Split(Piece(field, kValueMark, aColumn.FLocalPlace), kSubValueMark);
}

}  // namespace

std::string_view TRecord::Field(int aNumber) const {
  return aNumber == 0 ? FId : Piece(FContent, kFieldMark, aNumber);
}

const TRecord* TTable::Find(std::string_view aId) const {
  const auto found = std::ranges::lower_bound(FRecords, aId, std::less<>(), &TRecord::FId);
  return found != FRecords.end() && found->FId == aId ? &*found : nullptr;
}

std::vector<std::string> TTable::Values(const TRecord& aRecord, std::string_view aColumn) const {
  const auto column = std::ranges::find(FApplication.FColumns, aColumn, &TColumn::FName);
  if (column == FApplication.FColumns.end()) throw Exception("{} has no column {}.", FName, aColumn);
  std::vector<std::string> values;
  for (const std::string_view value : RawValues(FApplication, *column, aRecord)) {
    values.push_back(ReplaceAll(value, {&kSubValueMark, 1}, "ü"));
  }
  return values;
}

std::string TTable::Text(const TRecord& aRecord, std::string_view aColumn) const {
  return Join(Values(aRecord, aColumn), "ý");
}

}  // namespace dravik::samples
