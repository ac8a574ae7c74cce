#include "driver/odbc/link/at_process_end.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

namespace dravik::driver {
namespace {

struct TRegistry {
  std::once_flag FInstalled;
  std::atomic<bool> FHasHappened = false;
  std::mutex FLock;  // guards FActions, and keeps each alive while it runs
  std::set<const TAtProcessEnd*> FActions;
};

// Never destroyed: it is needed until the very last destructor.
TRegistry& Registry() {
  static auto* const registry = new TRegistry;
  return *registry;
}

}  // namespace

TAtProcessEnd::TAtProcessEnd(std::function<void()> aAction)
    : FAction(std::move(aAction)), FProcess(getpid()) {
  std::call_once(Registry().FInstalled, [] { std::atexit(RunAll); });
  const std::lock_guard lock(Registry().FLock);
  Registry().FActions.insert(this);
}

TAtProcessEnd::~TAtProcessEnd() {
  const std::lock_guard lock(Registry().FLock);
  Registry().FActions.erase(this);
}

bool TAtProcessEnd::HasHappened() {
  return Registry().FHasHappened;
}

void TAtProcessEnd::RunAll() {
  const std::lock_guard lock(Registry().FLock);
  Registry().FHasHappened = true;
  for (const TAtProcessEnd* entry : Registry().FActions) {
    try {
      if (entry->FProcess == getpid()) entry->FAction();
    } catch (const std::exception&) {
      // Nobody is left to tell.
    }
  }
}

}  // namespace dravik::driver
