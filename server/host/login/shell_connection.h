#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal.h"
#include "server/host/login/shell_text.h"
#include "server/host/param_list.h"

namespace dravik {

struct ETimeout : Exception {
  using Exception::Exception;
};

// One login to a T24 host's jshell, over telnet or SSH, used as a person at a terminal would use it.
// Whoever waits for the host also reads from it, so there is no reading thread and an error reaches the
// caller at once. For one thread at a time.
class TShellConnection {
 public:
  // Logs in and answers the login's questions. Raises ETimeout when the prompt does not come.
  TShellConnection(TParamList aParams, const std::filesystem::path& aKnownHosts);
  // Sends CTRL-C and closes the login.
  ~TShellConnection();

  TPlatformType Platform() const { return FPlatformType; }

  // What the host prints up to its next prompt or, when time runs out, what it has printed so far.
  std::string ExecuteCommand(const std::string& aCommand);

  // Types a text file, with a progress tick for each line. Raises when the host does not take it all.
  void SaveTextFile(const std::string& aFileName, const std::vector<std::string>& aLines);

  // For a command that goes on running: takes its output and sends an empty line every aInterval, until a
  // stop is requested or the connection ends. Then interrupts the command and gives it a moment to end.
  void KeepAlive(std::chrono::milliseconds aInterval, const std::stop_token& aStop);

 private:
  void Login(const std::filesystem::path& aKnownHosts);
  void DetectPlatform();
  void Send(std::string_view aLine);
  // Sends a line, with nothing that came before it left in the buffer.
  void Type(std::string_view aLine);
  // Reads until aIsDone; false when the time is up or the connection has ended first.
  bool WaitFor(const std::function<bool()>& aIsDone, std::chrono::milliseconds aLimit,
               const std::stop_token& aStop = {});
  bool WaitForReady();
  void Receive(std::string aBytes);
  void AnswerLoginQuestion();
  std::string LastLine() const;
  void LogReceived(bool aUnfinishedLineToo);
  // Also without the key of a component that it starts.
  std::string WithoutPassword(std::string_view aText) const;
  [[noreturn]] void FailWithTimeout() const;

  const TParamList FNegoc;
  const std::vector<std::string> FPromptKeys;
  const std::chrono::seconds FTimeout;
  TPlatformType FPlatformType = TPlatformType::Unix;
  std::unique_ptr<ITerminal> FTerminal;
  bool FConnected = true;
  bool FLoggedIn = false;
  bool FPasswordProcessed = false;
  std::string FBuffer;    // received since the last line was sent
  std::string FUnlogged;  // held back until its line is whole, so that no half of a password gets through
};

}  // namespace dravik
