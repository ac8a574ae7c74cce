#include "server/model/t24_field.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

constexpr int kFromSize = -1;
constexpr int kMaxCharacterSize = 16384;

struct TTypeFacts {
  std::string_view FName;
  std::string_view FDefaultSize;
  int FColumnSize;
  int FDecimalDigits;
  int FNumPrecRadix;
  int FCharOctetLength;
  int FJavaDataType;
  std::string_view FSQLiteType;
  TSQLiteFieldType FSQLiteFieldType;
};

// By TFieldType.
constexpr auto kTypes = std::to_array<TTypeFacts>({
    {"VARCHAR", "35", kFromSize, -1, -1, 32768, 12, "text", sfUtf8},
    {"INTEGER", "", 10, 0, 10, -1, 4, "integer", sfInt64},
    {"FLOAT", "19", kFromSize, 10, 2, -1, 6, "float", sfCurrency},
    {"DATE", "YYYYMMDD", 10, -1, -1, -1, 91, "date", sfDate},
    {"DATETIME", "YYMMDDHHNN", 23, -1, -1, -1, 93, "datetime", sfDate},
});

// Takes the first number tag out of aTags; 0 when there is none.
int TakeNumberTag(TClassWithTags& aTags) {
  const std::string tag = aTags.TagByRegex(kNumberTag);
  aTags.DeleteTag(tag);
  return TextToIntDef(TranslateChars(tag, "nN", "--"), 0);
}

}  // namespace

TT24Field::TT24Field(std::string aName, int aIndex, TFieldType aType, std::string_view aSize)
    : FName(std::move(aName)), FFieldKind(fkTableField), FIndex(aIndex) {
  SetType(aType, aSize);
}

TT24Field& TT24Field::SetName(std::string aName) {
  FName = std::move(aName);
  return *this;
}

TT24Field& TT24Field::SetIndex(int aIndex) {
  FIndex = aIndex;
  return *this;
}

TT24Field& TT24Field::SetFieldKind(TFieldKind aKind) {
  FFieldKind = aKind;
  return *this;
}

TT24Field& TT24Field::SetConstValue(std::string aValue) {
  FFieldKind = fkConst;
  FConstValue = std::move(aValue);
  // Digits that an integer would not give back, such as 007 or thirty of them, stay text.
  const std::optional<std::int64_t> number = ParseInt64(FConstValue);
  if (number && std::to_string(*number) == FConstValue) return SetType(ftInteger);
  if (RegExIsExactMatch(FConstValue, R"(-?\d+\.\d*)")) return SetType(ftFloat);
  // A result file cuts text to its column's size.
  return SetType(ftVarchar,
                 std::to_string(std::max<std::size_t>(FConstValue.size(), TT24Field().FColumnSize)));
}

TT24Field& TT24Field::SetMultiValue(bool aIsMultiValue) {
  FIsMultiValue = aIsMultiValue;
  return *this;
}

TT24Field& TT24Field::SetLocalFieldIdx(int aLocalFieldIdx) {
  FLocalFieldIdx = aLocalFieldIdx;
  return *this;
}

TT24Field& TT24Field::UpdateFromParser(const TField& aField) {
  if (!aField.FieldAlias().empty()) FName = aField.FieldAlias();
  if (aField.IsAggregated() && !aField.IsFormula()) ApplyAggregate(aField);
  if (aField.TagCount() > 0) ApplyTags(aField);
  return *this;
}

// A result file stores what does not fit a column's type as NULL and cuts text to its size, so an aggregate
// keeps the type of its argument only where that is sure to hold it.
void TT24Field::ApplyAggregate(const TField& aField) {
  if (aField.FieldKind() == fkAggCnt) {
    SetType(ftInteger);
    FIndex = aField.Index() + 1;
  } else if (aField.FieldKind() == fkAggAvg || FFieldType != ftInteger) {
    SetType(ftFloat);
  }
}

void TT24Field::ApplyTags(TClassWithTags aTags) {
  FExpandSubvalues = aTags.HasTag("ex2");
  FExpandRecord = aTags.HasTag("exr");
  FExpandValues = aTags.HasTag("ex") || FExpandSubvalues || FExpandRecord;
  FIsValueNumber = aTags.HasTag("vn");
  FIsSubValueNumber = aTags.HasTag("sn");
  if (FIsValueNumber || FIsSubValueNumber) {
    SetType(ftInteger);
    return;
  }
  FValueNumber = TakeNumberTag(aTags);
  FSubValueNumber = TakeNumberTag(aTags);
  ApplyTypeTag(aTags);
}

void TT24Field::ApplyTypeTag(const TClassWithTags& aTags) {
  if (const std::string text = aTags.TagByRegex(R"(c\.\d+)"); !text.empty()) {
    SetType(ftVarchar, ExtractWordAt(text, 2, "."));
  } else if (aTags.HasTag("F")) {
    SetType(ftFloat);
  } else if (aTags.HasTag("I")) {
    SetType(ftInteger);
  } else if (const std::string date = aTags.TagByRegex(R"(d(\.\w+)?)"); !date.empty()) {
    const std::string_view format = ExtractWordAt(date, 2, ".");
    SetType(ContainsText(format, "HH") ? ftDateTime : ftDate, format);
  }
}

std::string_view TT24Field::TypeName() const {
  return kTypes[FFieldType].FName;
}

TT24Field& TT24Field::SetType(TFieldType aType, std::string_view aSize) {
  const TTypeFacts& facts = kTypes[aType];
  FFieldType = aType;
  FSize = aSize.empty() ? facts.FDefaultSize : aSize;
  FColumnSize = facts.FColumnSize == kFromSize ? TextToIntDef(FSize, 0) : facts.FColumnSize;
  return *this;
}

int TT24Field::DecimalDigits() const {
  return kTypes[FFieldType].FDecimalDigits;
}

int TT24Field::NumPrecRadix() const {
  return kTypes[FFieldType].FNumPrecRadix;
}

int TT24Field::CharOctetLength() const {
  return kTypes[FFieldType].FCharOctetLength;
}

int TT24Field::JavaDataType() const {
  return kTypes[FFieldType].FJavaDataType;
}

bool TT24Field::HoldsSeveralValues() const {
  return FIsMultiValue && FFieldType == ftVarchar && FValueNumber == 0 && !FExpandValues;
}

std::string TT24Field::SQLiteType() const {
  const bool isSized = IsCutToSize() && FColumnSize <= kMaxCharacterSize;
  return isSized ? fmt::format("character({})", FColumnSize) : std::string(kTypes[FFieldType].FSQLiteType);
}

TSQLiteFieldType TT24Field::SQLiteFieldType() const {
  return kTypes[FFieldType].FSQLiteFieldType;
}

std::string TT24Field::ToString() const {
  return fmt::format("Name={}, Type={}, Size={}, Index={}, Kind={}, IsMultiValue={}", FName, TypeName(),
                     FSize, FIndex, FieldKindName(FFieldKind), FIsMultiValue ? "True" : "False");
}

}  // namespace dravik
