#pragma once

#include <cstdint>

#include "protocol/files/file_pack.h"

namespace dravik {

// The ".synlz" form, which our ODBC driver asks for: chunks with check values. Unpacks to ".db3".
class TFilePackSynLZ final : public IFilePack {
 public:
  bool IsPacked(const std::filesystem::path& aFileName) const override;
  std::filesystem::path Pack(const std::filesystem::path& aFileName) const override;
  std::filesystem::path Unpack(const std::filesystem::path& aFileName) const override;

  static std::uint32_t CheckValue(std::string_view aBytes);
};

}  // namespace dravik
