#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace dravik {

// A dictionary that many threads share. Nothing expires and keys are compared exactly. Values are handed out
// as copies, so large ones are kept as shared_ptr, and stay valid when their entry goes.
template <typename TKey, typename TValue>
class TDictionaryCache {
 public:
  // Makes several operations one step: while the result lives, other threads wait and this one does not.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(FLock); }

  std::optional<TValue> Get(const TKey& aKey) const {
    const auto lock = Lock();
    const auto found = FCache.find(aKey);
    if (found == FCache.end()) return std::nullopt;
    return found->second;
  }

  void Put(const TKey& aKey, TValue aValue) {
    const auto lock = Lock();
    FCache.insert_or_assign(aKey, std::move(aValue));
  }

  // On a miss, stores and gives what aLoad gives. It takes no lock while it loads, so a slow back end holds
  // up nobody else; two threads may both load, unless they hold Lock.
  template <typename TLoad>
  TValue GetOrLoad(const TKey& aKey, TLoad&& aLoad) {
    if (std::optional<TValue> cached = Get(aKey)) return *std::move(cached);
    TValue value = aLoad();
    Put(aKey, value);
    return value;
  }

  bool HasKey(const TKey& aKey) const {
    const auto lock = Lock();
    return FCache.contains(aKey);
  }

  void DeleteKey(const TKey& aKey) {
    const auto lock = Lock();
    FCache.erase(aKey);
  }

 private:
  mutable std::recursive_mutex FLock;  // guards FCache
  std::map<TKey, TValue> FCache;
};

}  // namespace dravik
