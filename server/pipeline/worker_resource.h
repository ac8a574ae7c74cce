#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace dravik {

// One T for each thread that asks, such as the batch that the thread is filling; made on first use and kept
// as long as the resource. A thread that asks the same resource again takes no lock.
template <typename T>
class TWorkerResource {
 public:
  explicit TWorkerResource(std::function<T()> aBuilder = [] { return T(); })
      : FBuilder(std::move(aBuilder)) {}

  // The calling thread's.
  T& Value() {
    thread_local std::pair<std::uint64_t, T*> last{0, nullptr};
    if (last.first != FSerial) last = {FSerial, &FindOrBuild()};
    return *last.second;
  }

  // Visits every thread's value. Their threads must be done with whatever aVisit touches, unless it is
  // atomic.
  template <typename TVisit>
  void ForEach(TVisit aVisit) const {
    const std::lock_guard lock(FLock);
    for (const auto& [thread, slot] : FValues) aVisit(slot->FValue);
  }

 private:
  // A cache line of its own, or threads would slow each other down by writing to neighbouring values.
  struct alignas(64) TSlot {
    explicit TSlot(const std::function<T()>& aBuilder) : FValue(aBuilder()) {}
    T FValue;
  };

  T& FindOrBuild() {
    const std::thread::id self = std::this_thread::get_id();
    {
      const std::lock_guard lock(FLock);
      if (const auto found = FValues.find(self); found != FValues.end()) return found->second->FValue;
    }
    auto slot = std::make_unique<TSlot>(FBuilder);
    const std::lock_guard lock(FLock);
    return FValues.emplace(self, std::move(slot)).first->second->FValue;
  }

  // Threads remember a resource by its serial number, because its address may be used again.
  static inline std::atomic<std::uint64_t> FLastSerial = 0;

  const std::uint64_t FSerial = ++FLastSerial;
  const std::function<T()> FBuilder;
  mutable std::mutex FLock;  // guards FValues
  std::map<std::thread::id, std::unique_ptr<TSlot>> FValues;
};

}  // namespace dravik
