#include "platform/event_bus.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace dravik {

struct TEventHandler {
  TEventHandler(std::type_index aType, std::function<void(const void*)> aCall)
      : FType(aType), FCall(std::move(aCall)) {}

  const std::type_index FType;
  const std::function<void(const void*)> FCall;
  std::mutex FLock;  // guards what follows
  std::condition_variable FLeft;
  std::vector<std::thread::id> FCallers;
  bool FEnded = false;
};

namespace {

// Counts the current thread among a handler's callers, unless the subscription has ended.
class TCall {
 public:
  explicit TCall(TEventHandler& aHandler) : FHandler(aHandler) {
    const std::lock_guard lock(FHandler.FLock);
    FAllowed = !FHandler.FEnded;
    if (FAllowed) FHandler.FCallers.push_back(std::this_thread::get_id());
  }
  ~TCall() {
    if (!FAllowed) return;
    const std::lock_guard lock(FHandler.FLock);
    FHandler.FCallers.erase(std::ranges::find(FHandler.FCallers, std::this_thread::get_id()));
    FHandler.FLeft.notify_all();
  }

  bool IsAllowed() const { return FAllowed; }

 private:
  TEventHandler& FHandler;
  bool FAllowed;
};

}  // namespace

TSubscription::~TSubscription() {
  if (!FHandler) return;
  std::unique_lock lock(FHandler->FLock);
  FHandler->FEnded = true;
  FHandler->FLeft.wait(lock, [this] {
    return std::ranges::all_of(FHandler->FCallers, [](auto id) { return id == std::this_thread::get_id(); });
  });
}

TSubscription TEventBus::Add(std::type_index aType, std::function<void(const void*)> aCall) {
  auto handler = std::make_shared<TEventHandler>(aType, std::move(aCall));
  const std::lock_guard lock(FLock);
  std::erase_if(FHandlers, [](const auto& each) { return each.expired(); });
  FHandlers.push_back(handler);
  return TSubscription(std::move(handler));
}

void TEventBus::Deliver(std::type_index aType, const void* aEvent) {
  std::unique_lock lock(FLock);
  const auto handlers = FHandlers;
  lock.unlock();
  for (const auto& each : handlers) {
    const auto handler = each.lock();
    if (!handler || handler->FType != aType) continue;
    if (const TCall call(*handler); call.IsAllowed()) handler->FCall(aEvent);
  }
}

}  // namespace dravik
