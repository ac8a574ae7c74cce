#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/files.h"

// What the two packers have in common.
namespace dravik {

constexpr std::size_t kPackPieceSize = 4194304;

struct TConvertedFile {
  std::filesystem::path FName;
  std::uint64_t FSourceSize;
  std::uint64_t FSize;
};

// Lets aConvert fill a new file that is named like aSource but for the extension, then deletes aSource.
TConvertedFile ConvertFile(const std::filesystem::path& aSource, std::string_view aExtension,
                           const std::function<void(TFile& aFrom, TFile& aTo)>& aConvert);

// Reads aFile in pieces of kPackPieceSize and gives each with its raw LZ4 block. The last piece is shorter,
// so it can be empty.
void CompressPieces(TFile& aFile,
                    const std::function<void(std::string_view aPiece, std::string_view aBlock)>& aTake);

// Each number as four bytes, the lowest first.
std::string LittleEndianWords(std::initializer_list<std::size_t> aNumbers);

}  // namespace dravik
