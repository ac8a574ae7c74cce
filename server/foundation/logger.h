#pragma once

#include <fmt/core.h>

#include <chrono>
#include <filesystem>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

// The numbers are those of the settings "LogLevel" and "loglevel".
enum TLogLevel { llNone, llError, llInfo, llDebug, llTrace, llAll };

// Where a program's messages go. Safe to call from any thread; writing never raises.
class ILogger {
 public:
  virtual ~ILogger() = default;

  // Below the level, a message is neither formatted nor allocated for.
  template <typename TFirst, typename... TRest>
  void Log(TLogLevel aLevel, fmt::format_string<const TFirst&, const TRest&...> aFormat, const TFirst& aFirst,
           const TRest&... aRest) {
    if (IsLoggable(aLevel)) Write(aLevel, fmt::format(aFormat, aFirst, aRest...));
  }
  void Log(TLogLevel aLevel, std::string_view aText) {
    if (IsLoggable(aLevel)) Write(aLevel, aText);
  }

  // Takes a message that has passed IsLoggable.
  virtual void Write(TLogLevel aLevel, std::string_view aText) = 0;
  // Takes the entry into a method or the exit from it, which has passed IsLoggable(llTrace). The server's log
  // keeps these from level 4 on, where it still leaves out trace messages; other logs take them as those.
  virtual void WriteCall(std::string_view aText) { Write(llTrace, aText); }
  virtual bool IsLoggable(TLogLevel aLevel) const = 0;
  virtual void Flush() {}
  // Ignored by a logger whose level comes from elsewhere.
  virtual void SetLevel(TLogLevel /*aLevel*/) {}
  // Where the log files and the trace file lie; empty when the logger keeps no file.
  virtual std::filesystem::path Folder() const { return {}; }
};

// Forwards to the logger of the newest TLoggerScope; without one, messages are dropped.
class TGlobalLogger final : public ILogger {
 public:
  void Write(TLogLevel aLevel, std::string_view aText) override;
  void WriteCall(std::string_view aText) override;
  bool IsLoggable(TLogLevel aLevel) const override;
  void Flush() override;
  void SetLevel(TLogLevel aLevel) override;
  std::filesystem::path Folder() const override;

 private:
  friend class TLoggerScope;

  mutable std::shared_mutex FLock;  // guards FLoggers, and keeps the newest alive during a call
  std::vector<ILogger*> FLoggers;
};

// The process's logger: Logger().Log(llInfo, "Starting job #{}", id);
ILogger& Logger();

// Logs the entry into a method when it is made and the exit, with the time taken, when it ends. Costs nothing
// below level 4. Made and ended on the same thread.
class TLoggedCall {
 public:
  explicit TLoggedCall(std::string_view aName);
  TLoggedCall(const TLoggedCall&) = delete;
  TLoggedCall& operator=(const TLoggedCall&) = delete;
  ~TLoggedCall();

 private:
  std::string FName;  // empty when nothing is logged
  std::chrono::steady_clock::time_point FStart;
};

// Makes aLogger the process's logger while it lives. Scopes may end in any order.
class TLoggerScope {
 public:
  explicit TLoggerScope(ILogger& aLogger);
  TLoggerScope(const TLoggerScope&) = delete;
  TLoggerScope& operator=(const TLoggerScope&) = delete;
  ~TLoggerScope();

 private:
  ILogger& FLogger;
};

}  // namespace dravik
