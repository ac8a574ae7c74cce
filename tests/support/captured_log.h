#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "server/foundation/logger.h"

namespace dravik::test {

// The process's logger while it lives (so make it after a TFoundation); keeps every message.
class TCapturedLog final : public ILogger {
 public:
  explicit TCapturedLog(TLogLevel aLevel = llAll) : FLevel(aLevel) {}

  void Write(TLogLevel /*aLevel*/, std::string_view aText) override {
    const std::lock_guard lock(FLock);
    FText.append(aText).push_back('\n');
  }
  bool IsLoggable(TLogLevel aLevel) const override { return aLevel <= FLevel; }

  // One line for each message.
  std::string Text() const {
    const std::lock_guard lock(FLock);
    return FText;
  }

 private:
  const TLogLevel FLevel;
  mutable std::mutex FLock;
  std::string FText;
  TLoggerScope FScope{*this};
};

}  // namespace dravik::test
