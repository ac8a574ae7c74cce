#include "server/foundation/logger.h"

#include <mutex>

namespace dravik {
namespace {

// Never destroyed: an application may call the driver library while the process is already ending.
TGlobalLogger& Global() {
  static union TKeeper {
    TKeeper() : FLogger() {}
    ~TKeeper() {}
    TGlobalLogger FLogger;
  } keeper;
  return keeper.FLogger;
}

}  // namespace

void TGlobalLogger::Write(TLogLevel aLevel, std::string_view aText) {
  const std::shared_lock lock(FLock);
  if (!FLoggers.empty()) FLoggers.back()->Write(aLevel, aText);
}

void TGlobalLogger::WriteCall(std::string_view aText) {
  const std::shared_lock lock(FLock);
  if (!FLoggers.empty()) FLoggers.back()->WriteCall(aText);
}

bool TGlobalLogger::IsLoggable(TLogLevel aLevel) const {
  const std::shared_lock lock(FLock);
  return FLoggers.empty() ? aLevel == llNone : FLoggers.back()->IsLoggable(aLevel);
}

void TGlobalLogger::Flush() {
  const std::shared_lock lock(FLock);
  if (!FLoggers.empty()) FLoggers.back()->Flush();
}

void TGlobalLogger::SetLevel(TLogLevel aLevel) {
  const std::shared_lock lock(FLock);
  if (!FLoggers.empty()) FLoggers.back()->SetLevel(aLevel);
}

std::filesystem::path TGlobalLogger::Folder() const {
  const std::shared_lock lock(FLock);
  return FLoggers.empty() ? std::filesystem::path() : FLoggers.back()->Folder();
}

ILogger& Logger() {
  return Global();
}

TLoggedCall::TLoggedCall(std::string_view aName) {
  if (!Logger().IsLoggable(llTrace)) return;
  FName = aName;
  FStart = std::chrono::steady_clock::now();
  Logger().WriteCall("Enter " + FName);
}

TLoggedCall::~TLoggedCall() {
  if (FName.empty() || !Logger().IsLoggable(llTrace)) return;
  const auto taken =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStart);
  Logger().WriteCall(fmt::format("Leave {} ({} ms)", FName, taken.count()));
}

TLoggerScope::TLoggerScope(ILogger& aLogger) : FLogger(aLogger) {
  const std::lock_guard lock(Global().FLock);
  Global().FLoggers.push_back(&aLogger);
}

TLoggerScope::~TLoggerScope() {
  const std::lock_guard lock(Global().FLock);
  std::erase(Global().FLoggers, &FLogger);
  Global().FLoggers.shrink_to_fit();  // an unloaded driver library leaves nothing behind
}

}  // namespace dravik
