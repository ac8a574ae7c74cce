#pragma once

#include "platform/files.h"

namespace dravik {

// Turns SIGINT and SIGTERM, for the rest of the process's life, into something that the main thread waits
// for. Make it before any other thread starts: threads inherit the blocking of the two signals.
class TStopSignals {
 public:
  TStopSignals();

  void Wait();
  // Also ends with a line on standard input. When that is at its end, only a signal will do.
  void WaitForSignalOrLine();

 private:
  void Await(int aInput);

  TDescriptor FSignals;
};

}  // namespace dravik
