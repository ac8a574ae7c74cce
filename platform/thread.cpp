#include "platform/thread.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>

namespace dravik {
namespace {

thread_local std::string ThreadName;

}  // namespace

std::jthread StartThread(std::string aName, std::function<void(std::stop_token)> aBody) {
  return std::jthread([name = std::move(aName), body = std::move(aBody)](std::stop_token stop) {
    NameCurrentThread(name);
    body(std::move(stop));
  });
}

const std::string& CurrentThreadName() {
  return ThreadName;
}

void NameCurrentThread(std::string aName) {
  constexpr std::size_t kKernelLimit = 15;
  pthread_setname_np(pthread_self(), aName.substr(0, kKernelLimit).c_str());
  ThreadName = std::move(aName);
}

bool SleepUnlessStopped(const std::stop_token& aStop, std::chrono::milliseconds aTime) {
  std::mutex mutex;
  std::unique_lock lock(mutex);
  std::condition_variable_any().wait_for(lock, aStop, aTime, [] { return false; });
  return !aStop.stop_requested();
}

}  // namespace dravik
