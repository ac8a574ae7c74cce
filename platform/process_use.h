#pragma once

#include <chrono>
#include <cstdint>

namespace dravik {

// What this process has used so far, and holds now.
struct TProcessUse {
  std::chrono::microseconds FKernelTime{};
  std::chrono::microseconds FUserTime{};
  std::uint64_t FResidentKB = 0;
  std::uint64_t FSwappedKB = 0;
};

TProcessUse CurrentProcessUse();

// Gives the system the pages that the allocator keeps although nothing is on them.
void ReleaseFreeMemory();
// Lets the allocator keep only a few pools of memory. By default it may keep eight for each core, and the
// free memory that each pool holds on to then grows with the threads that clients ask for. For main.
void BoundAllocatorPools();

// The cores that this process may run on; at least 1.
int CoreCount();

}  // namespace dravik
