#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <list>
#include <string>
#include <thread>

namespace dravik {

// Runs slow work off the window's thread, each call on a thread of its own, and reports back on the window's
// thread. Use it from that thread only. Make it the last member of its owner, so that it ends first.
class TBackgroundCalls final {
 public:
  using TWork = std::function<void()>;
  // aError is what the work raised, or null. Must not raise.
  using TDone = std::function<void(const std::exception_ptr& aError)>;

  TBackgroundCalls() = default;
  ~TBackgroundCalls() { Abandon(); }

  // aWork must never wait for the window's thread. Both functions are released on the window's thread.
  void Start(std::string aThreadName, TWork aWork, TDone aDone);

  // Waits for the work that runs, whose aDone is then never called.
  void Abandon();

  // Whether every call has reached its aDone.
  bool IsIdle() const { return FCalls.empty(); }

 private:
  struct TCall {
    TWork FWork;
    TDone FDone;
    std::exception_ptr FError;
    std::jthread FThread;
  };

  void Finish(std::list<TCall>::iterator aCall);

  QObject FMailbox;  // the threads post to it
  std::list<TCall> FCalls;
};

}  // namespace dravik
