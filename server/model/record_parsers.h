#pragma once

#include <string_view>
#include <vector>

#include "server/model/record.h"

// The scanners behind TT24Record::Parse. Each may rewrite the raw record's content, into which the texts
// that it finds point, and appends the pieces in ascending order of their places, each place once.
namespace dravik {

struct TScannedRecord {
  std::string_view FId;  // as found in the content
  int FFieldCount = 0;   // of the record's own fields; the pieces of derived values follow them
};

// [id IM] fields [IM derived values]. With aAsList, the record's own fields become the values of one field.
TScannedRecord ScanDynamicArray(TT24RawRecord& aRaw, bool aAsList, std::vector<TRecordPiece>& aPieces);

// <row id="..."><c1>...</c1><c2 m="2" s="3">...</c2></row>: a scanner for exactly this layout, not an XML
// reader. With aAsList, the elements become the values of one field.
TScannedRecord ScanXmlRow(TT24RawRecord& aRaw, bool aAsList, std::vector<TRecordPiece>& aPieces);

}  // namespace dravik
