#pragma once

#include <thread>

namespace dravik {

// Bounds the time that a host takes to stop. Some waits for a back end cannot be interrupted (a database's
// login, a name look-up), and a thread that is in one can be neither joined nor left running while the
// server's parts are freed. So when the limit passes, the process logs that and exits with 0 on the spot.
// Make it after the foundation and before everything whose end it is to cover.
class TStopLimit {
 public:
  // The time runs from now until this object ends.
  void Start();

 private:
  std::jthread FThread;
};

}  // namespace dravik
