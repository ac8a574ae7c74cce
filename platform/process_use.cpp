#include "platform/process_use.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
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

int CoreCount() {
  cpu_set_t cores;
  const int count = sched_getaffinity(0, sizeof(cores), &cores) == 0
                        ? CPU_COUNT(&cores)
                        : static_cast<int>(std::thread::hardware_concurrency());
  return std::max(count, 1);
}

}  // namespace dravik
