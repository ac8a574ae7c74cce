#include "platform/process_use.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/files.h"

namespace dravik {
namespace {

std::chrono::microseconds Duration(const timeval& aTime) {
  return std::chrono::seconds(aTime.tv_sec) + std::chrono::microseconds(aTime.tv_usec);
}

std::uint64_t NumberBehind(const std::string& aStatus, std::string_view aLabel) {
  const std::size_t place = aStatus.find(aLabel);
  return place == std::string::npos ? 0 : std::strtoull(aStatus.c_str() + place + aLabel.size(), nullptr, 10);
}

}  // namespace

TProcessUse CurrentProcessUse() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const std::string status = ReadFile("/proc/self/status");
  return {Duration(usage.ru_stime), Duration(usage.ru_utime), NumberBehind(status, "\nVmRSS:"),
          NumberBehind(status, "\nVmSwap:")};
}

void ReleaseFreeMemory() {
  malloc_trim(0);
}

void BoundAllocatorPools() {
  // Whoever started the program with a tuning of the C library's own keeps it.
  const char* const tunables = std::getenv("GLIBC_TUNABLES");
  if (std::getenv("MALLOC_ARENA_MAX") != nullptr ||
      (tunables != nullptr && std::string_view(tunables).find("arena_max") != std::string_view::npos)) {
    return;
  }
  // Each thread keeps a small cache of its own besides, so a few pools cost little time.
  constexpr int kMostPools = 4;
  mallopt(M_ARENA_MAX, std::min(CoreCount(), kMostPools));
}

int CoreCount() {
  cpu_set_t cores;
  const int count = sched_getaffinity(0, sizeof(cores), &cores) == 0
                        ? CPU_COUNT(&cores)
                        : static_cast<int>(std::thread::hardware_concurrency());
  return std::max(count, 1);
}

}  // namespace dravik
