#include "server/model/record.h"

#include <algorithm>

#include "server/model/record_parsers.h"

namespace dravik {
namespace {

constexpr std::pair<std::string_view, TT24RecordType> kRecordTypeNames[] = {
    {"XML", rtXML},   {"XMLTYPE", rtXML}, {"X", rtXML},       {"XML_CONCAT", rtXMLConcat},
    {"BLOB", rtBlob}, {"B", rtBlob},      {"JBASE", rtJbase}, {"CONCAT", rtConcat},
    {"C", rtConcat}};

// XML leaves empty entries out, so a few bytes can name any number of them. No real record skips this many.
constexpr std::uint64_t kMostSkippedEntries = 250'000;

// The room that the pieces of a record need.
struct TTableSize {
  explicit TTableSize(std::span<const TRecordPiece> aPieces) {
    for (const TRecordPiece& piece : aPieces) {
      const TRecordPiece* next = &piece == &aPieces.back() ? nullptr : &piece + 1;
      const bool endsField = next == nullptr || next->FField != piece.FField;
      if (endsField) FValues += piece.FValue + 1;
      if (endsField || next->FValue != piece.FValue) FSubValues += piece.FSubValue + 1;
    }
    FFields = aPieces.back().FField + 1;
  }

  std::uint64_t FFields = 0;
  std::uint64_t FValues = 0;
  std::uint64_t FSubValues = 0;
};

// Fills tables that have the room for it, so nothing moves and every entry can point at the next level.
class TTableWriter {
 public:
  TTableWriter(std::span<const TRecordPiece> aPieces, TValueRec* aValues, std::string_view* aSubValues,
               char* aTexts)
      : FPiece(aPieces.data()),
        FEnd(FPiece + aPieces.size()),
        FValue(aValues),
        FSubValue(aSubValues),
        FText(aTexts) {}

  TFieldRec TakeField(std::uint32_t aField) {
    if (!IsIn(aField)) return {};
    TValueRec* const first = FValue;
    for (std::uint32_t value = 0; IsIn(aField); ++value) *FValue++ = TakeValue(aField, value);
    const std::span<const TValueRec> values(first, FValue);
    if (values.size() > 1) return {Joined(values, kValueMark), values};
    return first->FSubValues.empty() ? TFieldRec() : TFieldRec{first->FText, values};
  }

 private:
  bool IsIn(std::uint32_t aField) const { return FPiece != FEnd && FPiece->FField == aField; }

  TValueRec TakeValue(std::uint32_t aField, std::uint32_t aValue) {
    std::string_view* const first = FSubValue;
    for (; IsIn(aField) && FPiece->FValue == aValue; ++FPiece) {
      while (FSubValue != first + FPiece->FSubValue) *FSubValue++ = {};
      *FSubValue++ = FPiece->FText;
    }
    const std::span<const std::string_view> subValues(first, FSubValue);
    if (subValues.size() > 1) return {Joined(subValues, kSubValueMark), subValues};
    return subValues.empty() || first->empty() ? TValueRec() : TValueRec{*first, subValues};
  }

  static std::string_view TextOf(std::string_view aSubValue) { return aSubValue; }
  static std::string_view TextOf(const TValueRec& aValue) { return aValue.FText; }

  template <typename TEntry>
  std::string_view Joined(std::span<const TEntry> aEntries, std::string_view aMark) {
    char* const start = FText;
    for (const TEntry& entry : aEntries) {
      if (&entry != aEntries.data()) FText = std::copy(aMark.begin(), aMark.end(), FText);
      const std::string_view text = TextOf(entry);
      FText = std::copy(text.begin(), text.end(), FText);
    }
    return {start, FText};
  }

  const TRecordPiece* FPiece;
  const TRecordPiece* const FEnd;
  TValueRec* FValue;
  std::string_view* FSubValue;
  char* FText;
};

template <typename TEntry>
TEntry* RoomFor(std::vector<TEntry>& aTable, std::uint64_t aCount) {
  if (aTable.size() < aCount) aTable.resize(static_cast<std::size_t>(aCount));
  return aTable.data();
}

}  // namespace

TT24RecordType RecordTypeByName(std::string_view aName) {
  for (const auto& [name, type] : kRecordTypeNames) {
    if (name == aName) return type;
  }
  throw EUnknownRecordType("Unknown record type \"{}\".", aName);
}

void TT24Record::Parse(TT24RawRecord&& aRaw) {
  FRaw = std::move(aRaw);
  FId = FRaw.FId;
  FFieldCount = 0;
  FFields.clear();
  FPieces.clear();
  if (FRaw.FContent.empty()) return;

  const bool isXml = FRaw.FRecordType == rtXML || FRaw.FRecordType == rtXMLConcat;
  const TScannedRecord scanned =
      isXml ? ScanXmlRow(FRaw, IsList(), FPieces) : ScanDynamicArray(FRaw, IsList(), FPieces);
  if (FId.empty()) FId = scanned.FId;
  if (!FPieces.empty()) BuildFields();
  FFieldCount = scanned.FFieldCount;
}

void TT24Record::BuildFields() {
  const TTableSize size(FPieces);
  if (std::max({size.FFields, size.FValues, size.FSubValues}) > FPieces.size() + kMostSkippedEntries) {
    throw EInvalidRecord("Record \"{}\" has a field, value or sub-value number that is too large.", FId);
  }
  // A text may be copied twice, into its value's text and into its field's, with a mark before it.
  const std::uint64_t textSize =
      2 * (FRaw.FContent.size() + kValueMark.size() * (size.FValues + size.FSubValues));
  TTableWriter writer(FPieces, RoomFor(FValues, size.FValues), RoomFor(FSubValues, size.FSubValues),
                      RoomFor(FJoinedTexts, textSize));
  FFields.resize(static_cast<std::size_t>(size.FFields));
  for (std::uint32_t field = 0; field < FFields.size(); ++field) FFields[field] = writer.TakeField(field);
}

int TT24Record::GetDataFieldCount() const {
  return IsList() ? GetField(0).Count() : FFieldCount;
}

std::string_view TT24Record::GetRecordExpandValue(int aIndex) const {
  if (IsList()) return GetField(0).Value(aIndex).FText;
  return FRaw.FRecordType == rtJbase ? std::string_view() : GetField(aIndex).FText;
}

}  // namespace dravik
