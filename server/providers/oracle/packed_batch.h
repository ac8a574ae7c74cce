#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "server/model/record.h"

namespace dravik {

struct EInvalidBatch : Exception {
  using Exception::Exception;
};

// One row of the work table that the stored procedures fill.
struct TPackedBatch {
  std::string_view FId;       // the job's number, "-" and the running number of the first record
  std::string_view FIdList;   // joined by ","
  std::string_view FRecords;  // joined by zero bytes, as a gzip stream
};

// Raises EInvalidBatch for a stream that is damaged or unpacks to more than aMaxBytes, and when ids and
// records differ in number.
std::vector<TT24RawRecord> UnpackBatch(const TPackedBatch& aBatch, TT24RecordType aType,
                                       std::size_t aMaxBytes);

}  // namespace dravik
