#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "server/model/record_piece.h"

namespace dravik {

// How a T24 table is stored.
enum TT24RecordType { rtXML, rtBlob, rtJbase, rtConcat, rtXMLConcat };

struct EUnknownRecordType : Exception {
  using Exception::Exception;
};

// A record that cannot be split into fields.
struct EInvalidRecord : Exception {
  using Exception::Exception;
};

// The storage kind that a catalogue calls aName ("XML", "BLOB", "C" ...). Raises EUnknownRecordType.
TT24RecordType RecordTypeByName(std::string_view aName);

// What stands between values, and between sub-values, in the text of a whole field: "ý" and "ü".
constexpr std::string_view kValueMark = "\xC3\xBD";
constexpr std::string_view kSubValueMark = "\xC3\xBC";

// A host's item, field, value and sub-value marks, when they are not the bytes 0xFF to 0xFC.
struct TT24Marks {
  std::string FIDM;
  std::string FFM;
  std::string FVM;  // when this one is empty, none of them counts
  std::string FSM;
};

// A record as read from the back end, on its way through the queues.
struct TT24RawRecord {
  int RecordSize() const { return FRecordSize > 0 ? FRecordSize : static_cast<int>(FContent.size()); }

  TT24RecordType FRecordType = rtXML;
  std::string FId;       // empty when the id travels inside the content
  int FIndex = 0;        // the record's place in the job's selection
  std::string FContent;  // UTF-8, apart from the marks
  std::shared_ptr<const TT24Marks> FMarks;
  int FRecordSize = 0;  // as the back end reports it; 0 when it does not
};

struct TValueRec {
  int Count() const { return static_cast<int>(FSubValues.size()); }
  // From 0; empty for a sub-value that is not there.
  std::string_view SubValue(int aIndex) const {
    return static_cast<std::size_t>(aIndex) < FSubValues.size() ? FSubValues[aIndex] : std::string_view();
  }

  std::string_view FText;                        // the sub-values, joined by kSubValueMark
  std::span<const std::string_view> FSubValues;  // none for an empty value
};

inline constexpr TValueRec kEmptyValue;

struct TFieldRec {
  int Count() const { return static_cast<int>(FValues.size()); }
  // From 0; empty for a value that is not there.
  const TValueRec& Value(int aIndex) const {
    return static_cast<std::size_t>(aIndex) < FValues.size() ? FValues[aIndex] : kEmptyValue;
  }

  std::string_view FText;              // the values, joined by kValueMark
  std::span<const TValueRec> FValues;  // none for an empty field
};

inline constexpr TFieldRec kEmptyField;

// A record split in place into fields, values and sub-values. Every text that it gives points into the
// object and lasts until the next Parse. A thread that reads many records parses them into one object,
// which then stops allocating. Once parsed, any number of threads may read it.
class TT24Record {
 public:
  TT24Record() = default;
  explicit TT24Record(TT24RawRecord aRaw) { Parse(std::move(aRaw)); }
  TT24Record(const TT24Record&) = delete;
  TT24Record& operator=(const TT24Record&) = delete;

  // Takes the content over. After EInvalidRecord the record has its id and no fields.
  void Parse(TT24RawRecord&& aRaw);

  std::string_view GetId() const { return FId; }
  int GetIndex() const { return FRaw.FIndex; }

  // The record's own fields, from 0; empty for a field that is not there. The BLOB, CONCAT and XML_CONCAT
  // kinds have one field, whose values are the stored entries.
  int GetFieldCount() const { return FFieldCount; }
  const TFieldRec& GetField(int aIndex) const {
    return aIndex >= 0 && aIndex < FFieldCount ? FFields[aIndex] : kEmptyField;
  }

  // The derived values (user-defined, link and evaluated fields) that a host sends behind the record's own
  // fields, from 0. They are kept apart, so that a short record never shows one as a field of its own.
  int GetUDFCount() const { return static_cast<int>(FFields.size()) - FFieldCount; }
  const TFieldRec& GetUDFField(int aIndex) const {
    return aIndex >= 0 && aIndex < GetUDFCount() ? FFields[FFieldCount + aIndex] : kEmptyField;
  }

  // The number of entries that an expansion by record runs over, and the text of one, from 0.
  int GetDataFieldCount() const;
  std::string_view GetRecordExpandValue(int aIndex) const;

 private:
  bool IsList() const { return FRaw.FRecordType != rtXML && FRaw.FRecordType != rtJbase; }
  void BuildFields();

  TT24RawRecord FRaw;
  std::string_view FId;
  int FFieldCount = 0;
  std::vector<TRecordPiece> FPieces;
  std::vector<TFieldRec> FFields;  // the record's own, then the derived ones
  std::vector<TValueRec> FValues;
  std::vector<std::string_view> FSubValues;
  std::vector<char> FJoinedTexts;
};

// A parsed record that caches and lists can share; null where a record may be absent.
using TT24RecordPtr = std::shared_ptr<const TT24Record>;

inline TT24RecordPtr ToT24Record(TT24RawRecord aRaw) {
  return std::make_shared<const TT24Record>(std::move(aRaw));
}

}  // namespace dravik
