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

// The cores that this process may run on; at least 1.
int CoreCount();

}  // namespace dravik
