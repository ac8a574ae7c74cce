#include "server/pipeline/job_events.h"

#include "server/foundation/logger.h"

namespace dravik {

void TJobEvents::FireStopEvent(std::string aReason) {
  Logger().Log(llDebug, "Job stopped. Reason: {}", aReason);
  FEventBus.Post(TStopEvent{std::move(aReason)});
}

}  // namespace dravik
