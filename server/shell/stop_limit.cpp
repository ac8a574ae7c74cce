#include "server/shell/stop_limit.h"

#include <cstdlib>

#include "platform/thread.h"
#include "server/foundation/logger.h"

namespace dravik {
namespace {

// Below the ten seconds after which a container is usually killed.
constexpr std::chrono::seconds kLimit{8};

}  // namespace

void TStopLimit::Start() {
  FThread = StartThread("Stop limit", [](const std::stop_token& stop) {
    if (!SleepUnlessStopped(stop, kLimit)) return;
    Logger().Log(llError, "Exiting without the calls that have not ended in {} seconds.", kLimit.count());
    Logger().Flush();
    std::_Exit(EXIT_SUCCESS);
  });
}

}  // namespace dravik
