#include "platform/large_block.h"

#include <sys/mman.h>

#include <new>

namespace dravik {

TLargeBlock::TLargeBlock(std::size_t aSize) : FSize(aSize) {
  const bool huge = aSize >= kHugePageSize;
  void* start = nullptr;
  if (posix_memalign(&start, huge ? kHugePageSize : alignof(std::max_align_t), aSize) != 0)
    throw std::bad_alloc();
  FStart.reset(static_cast<char*>(start));
  if (huge) madvise(start, aSize, MADV_HUGEPAGE);
}

}  // namespace dravik
