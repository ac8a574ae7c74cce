#include "tools/installers/coreclient/console_logger.h"

#include <cstdio>
#include <utility>

namespace dravik {

void TConsoleLogger::Write(TLogLevel aLevel, std::string_view aText) {
  constexpr int kTicksPerDot = 100;
  const std::lock_guard lock(FLock);
  if (aText == "#") {
    if (FLinesSaved++ % kTicksPerDot != 0) return;
    std::putchar('.');
    FShowsDots = true;
  } else if (aLevel == llError || aLevel >= FLevel) {
    EndDots();
    std::printf("%.*s\n", static_cast<int>(aText.size()), aText.data());
  }
  std::fflush(stdout);
}

void TConsoleLogger::EndDots() {
  if (std::exchange(FShowsDots, false)) std::putchar('\n');
}

}  // namespace dravik
