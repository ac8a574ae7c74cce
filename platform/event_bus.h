#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace dravik {

struct TEventHandler;

// Keeps a handler subscribed. Once it is ended the handler runs on no other thread and is never called again,
// so declare it behind the members that the handler uses, and hold no lock that the handler takes while
// ending it. It may outlive its bus and may be ended from inside its own handler.
class [[nodiscard]] TSubscription {
 public:
  TSubscription() = default;
  explicit TSubscription(std::shared_ptr<TEventHandler> aHandler) : FHandler(std::move(aHandler)) {}
  TSubscription(TSubscription&&) noexcept = default;
  TSubscription& operator=(TSubscription aOther) noexcept {
    FHandler.swap(aOther.FHandler);
    return *this;
  }
  ~TSubscription();

 private:
  std::shared_ptr<TEventHandler> FHandler;
};

// Publish and subscribe by the event's type. Handlers run on the posting thread, in the order of
// subscription, with no lock held; they may post and subscribe. A handler's exception reaches the poster.
// Safe to call from any thread.
class TEventBus {
 public:
  template <typename TEvent>
  TSubscription Subscribe(std::function<void(const TEvent&)> aHandler) {
    return Add(typeid(TEvent), [handler = std::move(aHandler)](const void* event) {
      handler(*static_cast<const TEvent*>(event));
    });
  }

  template <typename TEvent>
  void Post(const TEvent& aEvent) {
    Deliver(typeid(TEvent), &aEvent);
  }

 private:
  TSubscription Add(std::type_index aType, std::function<void(const void*)> aCall);
  void Deliver(std::type_index aType, const void* aEvent);

  std::mutex FLock;  // guards FHandlers
  std::vector<std::weak_ptr<TEventHandler>> FHandlers;
};

}  // namespace dravik
