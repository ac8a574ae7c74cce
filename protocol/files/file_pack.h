#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/error.h"

namespace dravik {

struct EPackError : Exception {
  using Exception::Exception;
};

// Packs a result file for its way over the network; docs/protocol.md gives the formats. Pack and Unpack write
// a new private file beside their source, with another extension, delete the source and give the new name.
// When they raise, the source stays and nothing else is left. Safe to call from any thread.
class IFilePack {
 public:
  virtual ~IFilePack() = default;

  virtual bool IsPacked(const std::filesystem::path& aFileName) const = 0;
  virtual std::filesystem::path Pack(const std::filesystem::path& aFileName) const = 0;
  virtual std::filesystem::path Unpack(const std::filesystem::path& aFileName) const = 0;
};

// "synlz" or "lz4", in any case. Raises EPackError for another name.
std::unique_ptr<IFilePack> GetFilePack(std::string_view aName);

}  // namespace dravik
