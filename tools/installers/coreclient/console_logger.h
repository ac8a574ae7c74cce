#pragma once

#include <atomic>
#include <mutex>

#include "server/foundation/logger.h"

namespace dravik {

// Prints errors, and every message from its level up. Every hundredth progress tick ("#") shows as a dot.
class TConsoleLogger final : public ILogger {
 public:
  ~TConsoleLogger() override { EndDots(); }

  void Write(TLogLevel aLevel, std::string_view aText) override;
  bool IsLoggable(TLogLevel /*aLevel*/) const override { return true; }
  void SetLevel(TLogLevel aLevel) override { FLevel = aLevel; }

 private:
  // So that what follows stands on a line of its own.
  void EndDots();

  std::atomic<TLogLevel> FLevel = llInfo;
  std::mutex FLock;  // guards what follows, and the console
  int FLinesSaved = 0;
  bool FShowsDots = false;
};

}  // namespace dravik
