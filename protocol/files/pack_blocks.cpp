#include "protocol/files/pack_blocks.h"

#include <lz4.h>

#include <memory>

#include "protocol/files/file_pack.h"

namespace dravik {
namespace {

// The folder is shared and the name can be guessed, so whatever has that name already is passed over.
TFile CreateBeside(const std::filesystem::path& aSource, std::string_view aExtension) {
  const std::string stem = (aSource.parent_path() / aSource.stem()).string();
  std::optional<TFile> file = TFile::CreateExclusive(fmt::format("{}{}", stem, aExtension));
  for (int number = 1; !file; ++number) {
    file = TFile::CreateExclusive(fmt::format("{}_{}{}", stem, number, aExtension));
  }
  return std::move(*file);
}

}  // namespace

TConvertedFile ConvertFile(const std::filesystem::path& aSource, std::string_view aExtension,
                           const std::function<void(TFile& aFrom, TFile& aTo)>& aConvert) {
  TFile source = TFile::OpenForReading(aSource);
  TFile target = CreateBeside(aSource, aExtension);
  TOwnedFile unfinished(target.Path());
  aConvert(source, target);
  TConvertedFile result{target.Path(), source.Size(), target.Size()};
  target.Close();
  unfinished.Release();
  DeleteFile(aSource);
  return result;
}

void CompressPieces(TFile& aFile,
                    const std::function<void(std::string_view aPiece, std::string_view aBlock)>& aTake) {
  constexpr int kBlockRoom = LZ4_COMPRESSBOUND(kPackPieceSize);
  // Not zeroed: most results are small and touch only the first pages.
  const auto piece = std::make_unique_for_overwrite<char[]>(kPackPieceSize);
  const auto block = std::make_unique_for_overwrite<char[]>(kBlockRoom);
  for (std::size_t size = kPackPieceSize; size == kPackPieceSize;) {
    size = aFile.Read(piece.get(), kPackPieceSize);
    const int blockSize = LZ4_compress_default(piece.get(), block.get(), static_cast<int>(size), kBlockRoom);
    if (blockSize <= 0) throw EPackError("Cannot compress \"{}\".", aFile.Path().string());
    aTake({piece.get(), size}, {block.get(), static_cast<std::size_t>(blockSize)});
  }
}

std::string LittleEndianWords(std::initializer_list<std::size_t> aNumbers) {
  std::string bytes;
  for (const std::size_t number : aNumbers) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(number >> shift));
  }
  return bytes;
}

}  // namespace dravik
