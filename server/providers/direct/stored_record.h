#pragma once

#include <string>

#include "server/model/record.h"
#include "server/providers/database/connection.h"

// The rows of a T24 table: the id in column 0, the record in column 1.
namespace dravik {

// Whether records of that kind are XML, and not fields between marks.
constexpr bool IsXml(TT24RecordType aType) {
  return aType == rtXML || aType == rtXMLConcat;
}

// The current row's record, as the parser of its kind takes it.
std::string StoredContent(const IDbRows& aRows, TT24RecordType aType);

TT24RawRecord StoredRecord(const IDbRows& aRows, TT24RecordType aType);

}  // namespace dravik
