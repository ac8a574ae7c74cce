#include <fcntl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/program.h"
#include "protocol/files/pack_synlz.h"

namespace {

using namespace dravik;

constexpr std::size_t kHeaderSize = 20;

TOwnedFile FileWith(std::string_view aBytes) {
  TOwnedFile file = CreateUniqueFile(SystemTempFolder(), "fuzz", ".tmp");
  TFile(file.Path(), O_WRONLY).Write(aBytes);
  return file;
}

// Chance never hits a check value, so without help no input would get as far as the decompressor.
std::string AsOneCheckedChunk(std::string aBytes) {
  const std::string_view block = std::string_view(aBytes).substr(kHeaderSize);
  const std::uint32_t words[] = {10031973, static_cast<std::uint32_t>(block.size()),
                                 TFilePackSynLZ::CheckValue(block)};
  std::memcpy(aBytes.data(), words, sizeof words);
  return aBytes;
}

void Unpack(std::string_view aBytes) {
  const TOwnedFile packed = FileWith(aBytes);
  try {
    DeleteFile(TFilePackSynLZ().Unpack(packed.Path()));
  } catch (const EPackError&) {
    if (!exists(packed.Path())) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const std::string bytes(aData, aData + aSize);
  Unpack(bytes);
  if (aSize >= kHeaderSize) Unpack(AsOneCheckedChunk(bytes));

  const TFilePackSynLZ packer;
  const TOwnedFile restored(packer.Unpack(packer.Pack(FileWith(bytes).Path())));
  if (ReadFile(restored.Path()) != bytes) std::abort();
  return 0;
}
