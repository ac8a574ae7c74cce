#pragma once

#include <string>

#include "platform/sqlite.h"
#include "samples/bank.h"
#include "tests/support/relational/dialect.h"

namespace dravik::test {

enum class TCatalogue {
  cStubFiles,        // STUBFILES alone
  cStubFilesAndVoc,  // only VOC knows FBNK.SECTOR, the real table of FBNK.ACCOUNT, and which tables are BLOBs
  cTafj,             // TAFJ_VOC
};

// How a database holds the bank.
struct TSchemaOptions {
  TDialect FDialect = TDialect::dOracle;
  TCatalogue FCatalogue = TCatalogue::cStubFilesAndVoc;
  std::string FRecType = "XML";     // of ordinary files
  std::string FConcatType = "XML";  // of concatenated files; "BLOB" and "B" are stored as bytes, "C" as text
};

// The schema "T24" with the bank's tables and its catalogue, and the system views of the dialect. Oracle's
// report these indexes on FBNK.CUSTOMER: the key, NATIONALITY (text), SECTOR (number), and TOWN.COUNTRY and
// BIRTH.DATE (XML).
void CreateT24Schema(const samples::TBank& aBank, const TSchemaOptions& aOptions, TSqliteDatabase& aDatabase);

}  // namespace dravik::test
