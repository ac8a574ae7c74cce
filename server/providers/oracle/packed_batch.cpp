#include "server/providers/oracle/packed_batch.h"

#define ZLIB_CONST
#include <zlib.h>

#include <memory>
#include <string>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

std::string Gunzip(const TPackedBatch& aBatch, std::size_t aMaxBytes) {
  constexpr int kGzipFormat = 16 + MAX_WBITS;
  constexpr std::size_t kPiece = 64 * 1024;
  z_stream stream = {};
  if (inflateInit2(&stream, kGzipFormat) != Z_OK) throw std::bad_alloc();
  const std::unique_ptr<z_stream, decltype(&inflateEnd)> owner(&stream, inflateEnd);
  stream.next_in = reinterpret_cast<const Bytef*>(aBatch.FRecords.data());
  stream.avail_in = static_cast<uInt>(aBatch.FRecords.size());

  std::string text;
  for (;;) {
    text.resize(text.size() + kPiece);
    stream.next_out = reinterpret_cast<Bytef*>(text.data() + text.size() - kPiece);
    stream.avail_out = kPiece;
    const int result = inflate(&stream, Z_NO_FLUSH);
    text.resize(text.size() - stream.avail_out);
    if (text.size() > aMaxBytes)
      throw EInvalidBatch("Batch {} is larger than \"MaxRAM\" allows.", aBatch.FId);
    if (result == Z_STREAM_END) {
      if (stream.avail_in == 0) return text;
      inflateReset(&stream);  // a gzip stream may have several members
    } else if (result != Z_OK) {
      throw EInvalidBatch("Batch {} is damaged: {}.", aBatch.FId,
                          stream.msg ? stream.msg : "it ends too early");
    }
  }
}

}  // namespace

std::vector<TT24RawRecord> UnpackBatch(const TPackedBatch& aBatch, TT24RecordType aType,
                                       std::size_t aMaxBytes) {
  // On their way through the procedure's text, the marks of a BLOB record become U+FFFD.
  static const auto kMarks = std::make_shared<const TT24Marks>(TT24Marks{.FVM = "\xEF\xBF\xBD"});

  const std::string text = aBatch.FRecords.empty() ? "" : Gunzip(aBatch, aMaxBytes);
  const std::vector<std::string_view> ids = Split(aBatch.FIdList, ',');
  std::vector<std::string_view> contents = Split(text, '\0');
  if (ids.size() == 1 && contents.empty() && !aBatch.FRecords.empty())
    contents.emplace_back();  // one empty record
  if (ids.size() != contents.size()) {
    throw EInvalidBatch("Batch {} has {} ids but {} records.", aBatch.FId, ids.size(), contents.size());
  }

  int index = TextToIntDef(ExtractWordAt(aBatch.FId, 2, "-"), 0);
  std::vector<TT24RawRecord> records;
  records.reserve(ids.size());
  for (std::size_t place = 0; place < ids.size(); ++place) {
    records.push_back({.FRecordType = aType,
                       .FId = std::string(ids[place]),
                       .FIndex = index++,
                       .FContent = std::string(contents[place]),
                       .FMarks = kMarks});
  }
  return records;
}

}  // namespace dravik
