#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "platform/socket.h"

// Work that goes on after the application's call that needed it has returned: the end of a server call that
// the application cancelled, and the clean-up of what the server made for it. The application's threads are
// its own, and a cancelled call must return at once, whatever the server and its host are doing.
namespace dravik::driver {

// Runs aWork on a thread of its own; what it raises is logged. When the process ends, the requests that
// such work makes fail, and its threads are waited for a moment; from then on this raises.
void RunInBackground(std::function<void()> aWork);

// Runs aCall in the background and waits for its answer, unless aStop comes first: then raises EAbort at
// once, and the answer, when it comes, goes to aIfAbandoned. A failure of aCall is raised to the caller who
// still waits.
template <typename TAnswer>
TAnswer AwaitUnlessStopped(const std::stop_token& aStop, std::function<TAnswer()> aCall,
                           std::function<void(const TAnswer&)> aIfAbandoned) {
  struct TState {
    std::mutex FLock;  // guards what follows
    std::condition_variable_any FDone;
    std::optional<TAnswer> FAnswer;
    std::exception_ptr FError;
    bool FHasEnded = false;
    bool FIsAbandoned = false;
  };
  // A cancel that came first sends nothing to the server.
  if (aStop.stop_requested()) throw EAbort();
  const auto state = std::make_shared<TState>();
  RunInBackground([state, call = std::move(aCall), ifAbandoned = std::move(aIfAbandoned)] {
    std::optional<TAnswer> answer;
    std::exception_ptr error;
    try {
      answer = call();
    } catch (...) {
      error = std::current_exception();
    }
    std::unique_lock lock(state->FLock);
    if (!state->FIsAbandoned) {
      state->FAnswer = std::move(answer);
      state->FError = error;
      state->FHasEnded = true;
      state->FDone.notify_all();
      return;
    }
    lock.unlock();
    if (answer) ifAbandoned(*answer);
  });

  std::unique_lock lock(state->FLock);
  if (!state->FDone.wait(lock, aStop, [&] { return state->FHasEnded; })) {
    state->FIsAbandoned = true;
    throw EAbort();
  }
  if (state->FError) std::rethrow_exception(state->FError);
  return std::move(*state->FAnswer);
}

}  // namespace dravik::driver
