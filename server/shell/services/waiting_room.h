#pragma once

#include <chrono>
#include <semaphore>

#include "server/engine/jobs/job.h"

namespace dravik {

// Where the first poll of a job waits for the job's end. Each place keeps an HTTP worker from other clients,
// so there are only so many. Safe to call from any thread.
class TWaitingRoom {
 public:
  TWaitingRoom(int aPlaces, std::chrono::milliseconds aLongestWait)
      : FPlaces(aPlaces), FLongestWait(aLongestWait) {}

  // Returns the moment the job stops running, and at once when no place is free.
  void WaitFor(const TJob& aJob) {
    if (!FPlaces.try_acquire()) return;
    aJob.WaitWhileRunning(FLongestWait);
    FPlaces.release();
  }

 private:
  std::counting_semaphore<> FPlaces;
  const std::chrono::milliseconds FLongestWait;
};

}  // namespace dravik
