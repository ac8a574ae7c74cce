#include <bit>
#include <cstring>

#include "server/model/record_parsers.h"

namespace dravik {
namespace {

constexpr char kItemMark = '\xFF';
constexpr char kFieldMark = '\xFE';
constexpr char kValueMarkByte = '\xFD';
constexpr char kSubValueMarkByte = '\xFC';

// Turns the host's marks into the single bytes; the content can only shrink.
void ReplaceDelimiters(std::string& aContent, const TT24Marks& aMarks) {
  const std::pair<std::string_view, char> marks[] = {{aMarks.FIDM, kItemMark},
                                                     {aMarks.FFM, kFieldMark},
                                                     {aMarks.FVM, kValueMarkByte},
                                                     {aMarks.FSM, kSubValueMarkByte}};
  for (const auto& [text, byte] : marks) {
    if (text.empty() || text == std::string_view(&byte, 1)) continue;
    std::size_t written = 0;
    for (std::size_t read = 0;;) {
      const std::size_t found = std::min(aContent.find(text, read), aContent.size());
      std::memmove(aContent.data() + written, aContent.data() + read, found - read);
      written += found - read;
      if (found == aContent.size()) break;
      aContent[written++] = byte;
      read = found + text.size();
    }
    aContent.resize(written);
  }
}

// The first byte from 0xFC up, looking at eight at a time.
const char* FindMark(const char* aFrom, const char* aEnd) {
  static_assert(std::endian::native == std::endian::little);
  for (; aEnd - aFrom >= 8; aFrom += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, aFrom, 8);
    const std::uint64_t marks =
        word & ((word & 0x7F7F7F7F7F7F7F7F) + 0x0404040404040404) & 0x8080808080808080;
    if (marks != 0) return aFrom + std::countr_zero(marks) / 8;
  }
  while (aFrom != aEnd && static_cast<unsigned char>(*aFrom) < 0xFC) ++aFrom;
  return aFrom;
}

// Gives the number of the field that follows the last.
std::uint32_t SplitFields(std::string_view aText, std::uint32_t aField, bool aAsList,
                          std::vector<TRecordPiece>& aPieces) {
  const char* const end = aText.data() + aText.size();
  std::uint32_t value = 0;
  std::uint32_t subValue = 0;
  for (const char* start = aText.data();;) {
    const char* mark = FindMark(start, end);
    while (mark != end && *mark == kItemMark) mark = FindMark(mark + 1, end);
    aPieces.push_back({aField, value, subValue, {start, mark}});
    if (mark == end) return aField + 1;
    if (*mark == kSubValueMarkByte) {
      ++subValue;
    } else if (*mark == kValueMarkByte || aAsList) {
      ++value;
      subValue = 0;
    } else {
      ++aField;
      value = subValue = 0;
    }
    start = mark + 1;
  }
}

}  // namespace

TScannedRecord ScanDynamicArray(TT24RawRecord& aRaw, bool aAsList, std::vector<TRecordPiece>& aPieces) {
  if (aRaw.FMarks && !aRaw.FMarks->FVM.empty()) ReplaceDelimiters(aRaw.FContent, *aRaw.FMarks);
  std::string_view data = aRaw.FContent;
  // Padding of a large object. A NUL further in is data, and does not cut the record short.
  while (data.ends_with('\0')) data.remove_suffix(1);

  TScannedRecord record;
  if (const std::size_t idEnd = data.find(kItemMark); idEnd != std::string_view::npos) {
    record.FId = data.substr(0, idEnd);
    data.remove_prefix(idEnd + 1);
  }
  const std::size_t dataEnd = data.find(kItemMark);
  const std::uint32_t fieldCount = SplitFields(data.substr(0, dataEnd), 0, aAsList, aPieces);
  if (dataEnd != std::string_view::npos) SplitFields(data.substr(dataEnd + 1), fieldCount, false, aPieces);
  record.FFieldCount = static_cast<int>(fieldCount);
  return record;
}

}  // namespace dravik
