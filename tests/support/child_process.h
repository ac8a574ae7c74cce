#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace dravik::test {

struct TCommand {
  std::vector<std::string> FArguments;              // the first is a path, or a name on the search path
  std::map<std::string, std::string> FEnvironment;  // on top of ours
  std::filesystem::path FFolder;                    // ours when empty
};

// A program in a process group of its own, which is killed with this object. The program is also killed
// when the thread that started it ends. Its standard output and error are collected together.
class TChildProcess {
 public:
  explicit TChildProcess(const TCommand& aCommand);
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  ~TChildProcess();

  pid_t Id() const { return FId; }
  void WriteInput(std::string_view aText);
  void CloseInput();
  void Signal(int aSignal);

  std::string Output() const;
  // False when the program ends, or a minute passes, without having printed aText.
  bool WaitForOutput(std::string_view aText);

  bool IsRunning();
  // The exit code, or 128 plus the signal. Raises, with the output, when the limit passes.
  int Wait(std::chrono::seconds aLimit = std::chrono::seconds(120));

 private:
  pid_t FId = -1;
  TDescriptor FInput;
  TDescriptor FOutput;
  std::optional<int> FExitCode;
};

struct TRunResult {
  int FExitCode;
  std::string FOutput;
};

// For a failing test's message.
std::ostream& operator<<(std::ostream& aStream, const TRunResult& aResult);

TRunResult RunCommand(const TCommand& aCommand, std::string_view aInput = "");

}  // namespace dravik::test
