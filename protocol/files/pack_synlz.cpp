#include "protocol/files/pack_synlz.h"

#include <lz4.h>

#include <bit>
#include <cstring>

#include "platform/number_text.h"
#include "protocol/files/pack_blocks.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

static_assert(std::endian::native == std::endian::little, "words are read as they lie in the file");

constexpr std::uint32_t kMagic = 10031973;
// What the format allows. We write far smaller pieces, since many jobs may be packing at once.
constexpr std::uint32_t kMaxPieceSize = 134217728;
// No byte of an LZ4 block stands for more than this many.
constexpr std::uint64_t kMaxExpansion = 255;

struct TChunkHeader {
  std::uint32_t FMagic;
  std::uint32_t FPackedSize;
  std::uint32_t FPackedCheck;
  std::uint32_t FSize;
  std::uint32_t FCheck;
};
static_assert(sizeof(TChunkHeader) == 20);

void WriteChunks(TFile& aFrom, TFile& aTo) {
  CompressPieces(aFrom, [&](std::string_view piece, std::string_view block) {
    if (piece.empty()) return;
    aTo.Write(LittleEndianWords({kMagic, block.size(), TFilePackSynLZ::CheckValue(block), piece.size(),
                                 TFilePackSynLZ::CheckValue(piece)}));
    aTo.Write(block);
  });
}

void ReadChunks(TFile& aFrom, TFile& aTo) {
  const auto require = [&](bool holds, std::string_view fault) {
    if (!holds) throw EPackError("Packed file \"{}\" is damaged: {}.", aFrom.Path().string(), fault);
  };
  std::string block;
  std::string piece;
  for (std::uint64_t left = aFrom.Size(); left > 0;) {
    TChunkHeader header{};
    require(left >= sizeof header && aFrom.Read(&header, sizeof header) == sizeof header, "it is cut short");
    left -= sizeof header;
    require(header.FMagic == kMagic, "a chunk has no signature");
    require(header.FPackedSize <= left, "it is cut short");
    require(header.FSize <= kMaxPieceSize && header.FSize <= header.FPackedSize * kMaxExpansion &&
                header.FPackedSize <= LZ4_COMPRESSBOUND(header.FSize),
            "the sizes of a chunk are impossible");
    left -= header.FPackedSize;

    block.resize(header.FPackedSize);
    require(aFrom.Read(block.data(), block.size()) == block.size(), "it is cut short");
    require(TFilePackSynLZ::CheckValue(block) == header.FPackedCheck, "a chunk fails its check");

    piece.resize(header.FSize);
    const int size = static_cast<int>(piece.size());
    require(LZ4_decompress_safe(block.data(), piece.data(), static_cast<int>(block.size()), size) == size &&
                TFilePackSynLZ::CheckValue(piece) == header.FCheck,
            "an unpacked chunk fails its check");
    aTo.Write(piece);
  }
}

}  // namespace

std::uint32_t TFilePackSynLZ::CheckValue(std::string_view aBytes) {
  std::uint32_t sum = 0;
  std::uint32_t sumOfSums = 0;
  const auto add = [&](const char* bytes, std::size_t count) {
    std::uint32_t word = 0;
    if (count > 0) std::memcpy(&word, bytes, count);
    sum += word;
    sumOfSums += sum;
  };
  for (; aBytes.size() >= 4; aBytes.remove_prefix(4)) add(aBytes.data(), 4);
  add(aBytes.data(), aBytes.size());  // also when no byte is left
  return sum ^ (sumOfSums << 16);
}

bool TFilePackSynLZ::IsPacked(const std::filesystem::path& aFileName) const {
  if (!std::filesystem::exists(aFileName)) return false;
  TChunkHeader header{};
  return TFile::OpenForReading(aFileName).Read(&header, sizeof header) == sizeof header &&
         header.FMagic == kMagic;
}

std::filesystem::path TFilePackSynLZ::Pack(const std::filesystem::path& aFileName) const {
  const TConvertedFile packed = ConvertFile(aFileName, ".synlz", WriteChunks);
  Logger().Log(llDebug, "File {} packed. {}KB -> {}KB", aFileName.string(),
               FormatNumber(packed.FSourceSize / 1024.0), FormatNumber(packed.FSize / 1024.0));
  return packed.FName;
}

std::filesystem::path TFilePackSynLZ::Unpack(const std::filesystem::path& aFileName) const {
  return ConvertFile(aFileName, ".db3", ReadChunks).FName;
}

}  // namespace dravik
