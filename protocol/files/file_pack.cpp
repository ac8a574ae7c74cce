#include "protocol/files/file_pack.h"

#include "platform/ascii.h"
#include "protocol/files/pack_lz4.h"
#include "protocol/files/pack_synlz.h"

namespace dravik {

std::unique_ptr<IFilePack> GetFilePack(std::string_view aName) {
  if (SameText(aName, "synlz")) return std::make_unique<TFilePackSynLZ>();
  if (SameText(aName, "lz4")) return std::make_unique<TFilePackLZ4>();
  throw EPackError("Packer \"{}\" not found.", aName);
}

}  // namespace dravik
