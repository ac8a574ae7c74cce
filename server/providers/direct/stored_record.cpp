#include "server/providers/direct/stored_record.h"

#include "platform/ascii.h"

namespace dravik {

std::string StoredContent(const IDbRows& aRows, TT24RecordType aType) {
  const std::string_view content = aRows.Value(1);
  if (IsXml(aType) || aRows.Columns().at(1).FIsBinary) return std::string(content);
  // From a character column the marks arrive as the letters that have their codes. "ü" stays a letter: it
  // is what joins sub-values in a result anyway.
  return ReplaceAll(ReplaceAll(content, "þ", "\xFE"), "ý", "\xFD");
}

TT24RawRecord StoredRecord(const IDbRows& aRows, TT24RecordType aType) {
  return {.FRecordType = aType, .FId = std::string(aRows.Value(0)), .FContent = StoredContent(aRows, aType)};
}

}  // namespace dravik
