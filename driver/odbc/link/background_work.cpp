#include "driver/odbc/link/background_work.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <list>
#include <thread>

#include "driver/odbc/link/at_process_end.h"
#include "platform/thread.h"
#include "protocol/http/rest_client.h"
#include "server/foundation/logger.h"

namespace dravik::driver {
namespace {

// At the process's end a thread may still be stuck where nothing can stop it; it is not waited for longer.
constexpr std::chrono::seconds kEndingPatience(2);

struct TWorker {
  std::jthread FThread;
  bool FHasEnded = false;
};

struct TRegistry {
  std::mutex FLock;  // guards what follows
  std::condition_variable FChanged;
  std::list<TWorker> FWorkers;
  std::stop_source FEnding;
};

// Never destroyed: threads may still use it while the process ends.
TRegistry& Registry() {
  static auto* const registry = new TRegistry;
  return *registry;
}

void EndAll() {
  TRegistry& registry = Registry();
  std::unique_lock lock(registry.FLock);
  registry.FEnding.request_stop();
  registry.FChanged.wait_for(lock, kEndingPatience,
                             [&] { return std::ranges::all_of(registry.FWorkers, &TWorker::FHasEnded); });
  // One that is still stuck keeps its place, which it writes to when it ends.
  std::list<TWorker> ended;
  for (auto worker = registry.FWorkers.begin(); worker != registry.FWorkers.end();) {
    const auto next = std::next(worker);
    if (worker->FHasEnded) {
      ended.splice(ended.end(), registry.FWorkers, worker);
    } else {
      worker->FThread.detach();
    }
    worker = next;
  }
  lock.unlock();
  ended.clear();
}

}  // namespace

void RunInBackground(std::function<void()> aWork) {
  // Made outside the lock, which the end of the process takes while it holds the one of TAtProcessEnd.
  [[maybe_unused]] static const auto* const atProcessEnd = new TAtProcessEnd(EndAll);
  TRegistry& registry = Registry();
  const std::lock_guard lock(registry.FLock);
  if (registry.FEnding.stop_requested()) throw Exception("The process is ending.");
  // Each of those that have ended is joined at once.
  registry.FWorkers.remove_if([](const TWorker& worker) { return worker.FHasEnded; });

  TWorker& worker = registry.FWorkers.emplace_back();
  worker.FThread = StartThread(
      "ODBC background",
      [&worker, work = std::move(aWork), ending = registry.FEnding.get_token()](std::stop_token) mutable {
        {
          const TRequestStopScope scope(ending);
          try {
            work();
          } catch (const std::exception& error) {
            Logger().Log(llError, DescribeError(error));
          }
          work = nullptr;  // what it holds goes before the thread counts as ended
        }
        TRegistry& registry = Registry();
        const std::lock_guard lock(registry.FLock);
        worker.FHasEnded = true;
        registry.FChanged.notify_all();
      });
}

}  // namespace dravik::driver
