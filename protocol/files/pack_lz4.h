#pragma once

#include "protocol/files/file_pack.h"

namespace dravik {

// The ".lz4" form, which outside JDBC clients read. Nothing of ours does, so Unpack raises.
class TFilePackLZ4 final : public IFilePack {
 public:
  // Raises for a missing file.
  bool IsPacked(const std::filesystem::path& aFileName) const override;
  std::filesystem::path Pack(const std::filesystem::path& aFileName) const override;
  std::filesystem::path Unpack(const std::filesystem::path& aFileName) const override;
};

}  // namespace dravik
