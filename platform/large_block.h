#pragma once

#include <cstdlib>
#include <memory>
#include <span>

namespace dravik {

// Memory, not cleared, that is about to be filled. From 2 MB on the system is asked for huge pages, because
// faulting in small ones takes longer than the filling.
class TLargeBlock {
 public:
  static constexpr std::size_t kHugePageSize = 2 << 20;

  explicit TLargeBlock(std::size_t aSize);

  std::span<char> Bytes() const { return {FStart.get(), FSize}; }

 private:
  std::unique_ptr<char, void (*)(void*)> FStart{nullptr, std::free};
  std::size_t FSize;
};

}  // namespace dravik
