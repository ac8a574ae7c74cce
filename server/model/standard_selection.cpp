// A table's columns from its STANDARD.SELECTION record, where value i of each field describes column i.

#include <algorithm>
#include <array>
#include <set>

#include "platform/ascii.h"
#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"
#include "server/model/record.h"
#include "server/model/t24_fields.h"
#include "server/sql/naming.h"

namespace dravik {
namespace {

// The fields of the record, from 0. Its first half describes T24's own columns, its second half the bank's.
struct TPositions {
  int FName;
  int FFieldNumber;
  int FValueProgram;
  int FDisplayFormat;
  int FMultiValue;
};
constexpr TPositions kSystem = {0, 2, 3, 5, 9};
constexpr TPositions kLocal = {14, 16, 17, 19, 23};
constexpr int kSystemTypePos = 1;

constexpr std::string_view kLocalRef = "LOCAL.REF";
constexpr std::string_view kLocalPlacePrefix = "LOCAL.REF<1,";

constexpr auto kDateTimeNames = std::to_array<std::string_view>({"AUDIT_DATE_TIME", "DATE_TIME"});
constexpr auto kDateTimeFormats =
    std::to_array<std::string_view>({"D.YYMMDDHHNN", "D.YYYMMDDHHNN", "D.YYYYMMDDHHNN"});
constexpr auto kDateFormats = std::to_array<std::string_view>({"D", "D.YYYYMMDD"});
constexpr auto kIntegerPrograms = std::to_array<std::string_view>({"IN2CUS", "IN2YM", "IN2ACC", "IN2CAT"});
constexpr auto kDatePrograms = std::to_array<std::string_view>({"IN2D", "D"});
constexpr auto kFloatPrograms = std::to_array<std::string_view>({"IN2AMT", "IN2DEC", "IN2R"});

bool IsOneOf(std::string_view aText, std::span<const std::string_view> aTexts) {
  return std::ranges::find(aTexts, aText) != aTexts.end();
}

void SetType(TT24Field& aColumn, std::string_view aProgram, std::string_view aFormat, int aDefaultSize) {
  const std::string upperFormat = UpperCase(aFormat);
  const std::string_view detail = aFormat.substr(std::min<std::size_t>(2, aFormat.size()));
  if (IsOneOf(aColumn.Name(), kDateTimeNames)) {
    aColumn.SetType(ftDateTime);
  } else if (IsOneOf(upperFormat, kDateTimeFormats)) {
    aColumn.SetType(ftDateTime, detail);
  } else if (IsOneOf(aProgram, kIntegerPrograms) || aFormat == "I") {
    aColumn.SetType(ftInteger);
  } else if (IsOneOf(aProgram, kDatePrograms) || IsOneOf(upperFormat, kDateFormats)) {
    aColumn.SetType(ftDate);
  } else if (IsOneOf(aProgram, kFloatPrograms) || aFormat == "F") {
    aColumn.SetType(ftFloat);
  } else if (upperFormat.starts_with("C.") && !detail.empty() && std::ranges::all_of(detail, IsDigit)) {
    aColumn.SetType(ftVarchar, detail);
  } else {
    const std::string width = RemoveChars(aFormat, "LR");
    aColumn.SetType(ftVarchar, width.empty() ? std::to_string(aDefaultSize) : width);
  }
}

class TStandardSelection {
 public:
  TStandardSelection(const TT24Record& aSS, const TFieldSizes& aSizes) : FSS(aSS), FSizes(aSizes) {}

  TT24Fields Read() {
    ReadSystemColumns();
    std::ranges::stable_sort(FColumns, {}, &TT24Field::Index);
    ReadLocalColumns();
    TUniqueNames names;
    for (TT24Field& column : FColumns) column.SetName(names.Claim(column.Name()));
    return TT24Fields(FColumns, ResolveDuplicates());
  }

 private:
  struct TDuplicate {
    TT24Field FColumn;
    std::optional<std::string_view> FDestinationFieldName;  // of a pointer
  };

  int CountAt(int aPosition) const { return FSS.GetField(aPosition).Count(); }
  std::string_view ValueAt(int aPosition, int aIndex) const {
    return FSS.GetField(aPosition).Value(aIndex).FText;
  }

  TT24Field ReadColumn(const TPositions& aPositions, int aIndex, int aFieldNumber) const {
    TT24Field column(T24ToSQLFieldName(ValueAt(aPositions.FName, aIndex)), aFieldNumber);
    column.SetMultiValue(ValueAt(aPositions.FMultiValue, aIndex) == "M");
    if (column.IsMultiValue() && FSizes.FDefaultMultiValueFieldSize != 0) {
      column.SetType(ftVarchar, std::to_string(FSizes.FDefaultMultiValueFieldSize));
    } else {
      SetType(column, ExtractWordAt(ValueAt(aPositions.FValueProgram, aIndex), 1, "&"),
              ValueAt(aPositions.FDisplayFormat, aIndex), FSizes.FDefaultFieldSize);
    }
    return column;
  }

  void ReadSystemColumns() {
    std::set<int> takenNumbers;
    for (int index = 0; index < CountAt(kSystem.FName); ++index) {
      const std::string_view type = ValueAt(kSystemTypePos, index);
      const std::string_view number = ValueAt(kSystem.FFieldNumber, index);
      const bool isPointer = type.starts_with('P');
      TT24Field column = ReadColumn(kSystem, index, isPointer ? -1 : TextToIntDef(number, -1));
      column.SetFieldKind(type.starts_with('D') ? fkTableField : fkUnknown);
      if (Logger().IsLoggable(llTrace)) Logger().Log(llTrace, "Field: {}", column.ToString());

      if (column.IsDataField() && takenNumbers.insert(column.Index()).second) {
        FColumns.push_back(std::move(column));
      } else if (isPointer) {
        FDuplicates.push_back({std::move(column), number});
      } else if (column.Index() != -1) {
        FDuplicates.push_back({std::move(column)});
      }
    }
  }

  int LocalRefFieldNumber() const {
    for (int index = 0; index < CountAt(kSystem.FName); ++index) {
      if (SameText(ValueAt(kSystem.FName, index), kLocalRef)) {
        return TextToIntDef(ValueAt(kSystem.FFieldNumber, index), 0);
      }
    }
    return 0;
  }

  void ReadLocalColumns() {
    // Without a field to hold them there are no local fields; number 0 would show the record id in each.
    const int localRef = LocalRefFieldNumber();
    if (localRef <= 0) return;
    for (int index = 0; index < CountAt(kLocal.FFieldNumber); ++index) {
      std::string_view place = ValueAt(kLocal.FFieldNumber, index);
      if (!StartsText(place, kLocalPlacePrefix)) continue;
      place.remove_prefix(kLocalPlacePrefix.size());
      const int number = TextToIntDef(Trim(place.substr(0, place.size() - 1)), 0);
      FColumns.push_back(ReadColumn(kLocal, index, localRef).SetLocalFieldIdx(std::max(number, 0) - 1));
    }
  }

  // A pointer reads what the column that it names reads, and is dropped when there is no such column.
  std::vector<TT24Field> ResolveDuplicates() const {
    const TT24Fields columns(FColumns);
    std::vector<TT24Field> duplicates;
    for (auto [column, destinationName] : FDuplicates) {
      if (destinationName) {
        const TT24Field* destination = columns.FindByName(*destinationName);
        if (!destination) continue;
        column.SetIndex(destination->Index()).SetFieldKind(destination->FieldKind());
        if (destination->IsLocalField()) column.SetLocalFieldIdx(destination->LocalFieldIdx());
      }
      duplicates.push_back(std::move(column));
    }
    return duplicates;
  }

  const TT24Record& FSS;
  const TFieldSizes FSizes;
  std::vector<TT24Field> FColumns;
  std::vector<TDuplicate> FDuplicates;
};

}  // namespace

TT24Fields TT24Fields::Build(const TT24Record& aSS, const TFieldSizes& aSizes) {
  return TStandardSelection(aSS, aSizes).Read();
}

}  // namespace dravik
