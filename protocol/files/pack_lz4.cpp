#include "protocol/files/pack_lz4.h"

#include <chrono>

#include "protocol/files/pack_blocks.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

constexpr std::string_view kSignature = "LZ4";
constexpr std::string_view kExtension = ".lz4";

void WriteBlocks(TFile& aFrom, TFile& aTo) {
  aTo.Write(kSignature);
  CompressPieces(aFrom, [&](std::string_view piece, std::string_view block) {
    aTo.Write(LittleEndianWords({piece.size(), block.size()}));
    aTo.Write(block);
  });
}

}  // namespace

bool TFilePackLZ4::IsPacked(const std::filesystem::path& aFileName) const {
  std::string start(kSignature.size(), '\0');
  TFile::OpenForReading(aFileName).Read(start.data(), start.size());
  return aFileName.extension() == kExtension && start == kSignature;
}

std::filesystem::path TFilePackLZ4::Pack(const std::filesystem::path& aFileName) const {
  const auto start = std::chrono::steady_clock::now();
  const TConvertedFile packed = ConvertFile(aFileName, kExtension, WriteBlocks);
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  const double percent = packed.FSourceSize == 0 ? 0 : 100.0 * packed.FSize / packed.FSourceSize;
  Logger().Log(llDebug, "Data packed. {} -> {}, {:.2f} sec(s), {:.2f}%", packed.FSourceSize, packed.FSize,
               taken.count(), percent);
  return packed.FName;
}

std::filesystem::path TFilePackLZ4::Unpack(const std::filesystem::path& /*aFileName*/) const {
  throw EPackError("Unpacking of \"lz4\" files is not supported.");
}

}  // namespace dravik
