#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace dravik {

// One T for each thread that asks, such as the batch that the thread is filling; made on first use and kept
// as long as the resource. A thread that asks the same resource again takes no lock. A thread that calls
// Release gives its T back for the next thread that asks, so that there are only as many as threads use them
// at one time.
template <typename T>
class TWorkerResource {
 public:
  explicit TWorkerResource(std::function<T()> aBuilder = [] { return T(); })
      : FBuilder(std::move(aBuilder)) {}

  // The calling thread's.
  T& Value() {
    thread_local std::pair<std::uint64_t, T*> last{0, nullptr};
    const std::uint64_t serial = FSerial;
    if (last.first != serial) last = {serial, &FindOrBuild()};
    return *last.second;
  }

  // The calling thread is done with its value for now; the next thread that asks may get it as it is.
  void Release() {
    const std::thread::id self = std::this_thread::get_id();
    const std::lock_guard lock(FLock);
    const auto found = FValues.find(self);
    if (found == FValues.end()) return;
    FFree.push_back(std::move(found->second));
    FValues.erase(found);
    FSerial = ++FLastSerial;  // what each thread remembers of this resource is then out of date
  }

  // Frees every value. No thread may use one any more.
  void Clear() {
    const std::lock_guard lock(FLock);
    FValues.clear();
    FFree.clear();
    FSerial = ++FLastSerial;
  }

  // Visits every value, also those given back. Their threads must be done with whatever aVisit touches,
  // unless it is atomic.
  template <typename TVisit>
  void ForEach(TVisit aVisit) const {
    const std::lock_guard lock(FLock);
    for (const auto& [thread, slot] : FValues) aVisit(slot->FValue);
    for (const auto& slot : FFree) aVisit(slot->FValue);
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
      if (!FFree.empty()) {
        std::unique_ptr<TSlot> slot = std::move(FFree.back());
        FFree.pop_back();
        return FValues.emplace(self, std::move(slot)).first->second->FValue;
      }
    }
    auto slot = std::make_unique<TSlot>(FBuilder);
    const std::lock_guard lock(FLock);
    return FValues.emplace(self, std::move(slot)).first->second->FValue;
  }

  // Threads remember a resource by its serial number, because its address may be used again.
  static inline std::atomic<std::uint64_t> FLastSerial = 0;

  const std::function<T()> FBuilder;
  mutable std::mutex FLock;  // guards FValues and FFree
  std::map<std::thread::id, std::unique_ptr<TSlot>> FValues;
  std::vector<std::unique_ptr<TSlot>> FFree;  // given back
  // Taken from the common counter at each Release as well, so that no number ever stands for two states.
  std::atomic<std::uint64_t> FSerial = ++FLastSerial;
};

}  // namespace dravik
