#include "server/pipeline/task_group.h"

#include "platform/error.h"
#include "platform/thread.h"
#include "server/foundation/logger.h"

namespace dravik {

void TTaskGroup::Run(std::string aName, std::function<void()> aTask) {
  const std::lock_guard lock(FLock);
  FThreads.reserve(FThreads.size() + 1);
  FThreads.push_back(StartThread(std::move(aName), [this, task = std::move(aTask)](const std::stop_token&) {
    try {
      task();
    } catch (const std::exception& error) {
      Logger().Log(llError, "Task \"{}\" failed. {}", CurrentThreadName(), DescribeError(error));
    }
    const std::lock_guard ending(FLock);
    --FRunning;
    FTaskEnded.notify_all();
  }));
  ++FRunning;
}

bool TTaskGroup::IsIdle() {
  const std::lock_guard lock(FLock);
  return FRunning == 0;
}

void TTaskGroup::WaitForAll() {
  std::unique_lock lock(FLock);
  FTaskEnded.wait(lock, [this] { return FRunning == 0; });
  FThreads.clear();
}

}  // namespace dravik
