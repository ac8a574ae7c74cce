#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ostream>

#include "platform/error.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& aChanges) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!aChanges.contains(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, value] : aChanges) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& aTexts) {
  std::vector<char*> pointers;
  for (std::string& text : aTexts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// The output goes to a file in memory, so the program never waits for a reader.
TChildProcess::TChildProcess(const TCommand& aCommand) : FOutput(memfd_create("output", MFD_CLOEXEC)) {
  std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  if (!FOutput || fcntl(FOutput.Get(), F_SETFL, O_APPEND) != 0 || pipe2(ends, O_CLOEXEC) != 0) {
    throw EOSError("Cannot prepare a child process");
  }
  const TDescriptor childInput(ends[0]);
  FInput = TDescriptor(ends[1]);
  std::vector<std::string> arguments = aCommand.FArguments;
  std::vector<std::string> environment = EnvironmentWith(aCommand.FEnvironment);
  const std::vector<char*> argumentList = Pointers(arguments);
  const std::vector<char*> environmentList = Pointers(environment);

  FId = fork();
  if (FId < 0) throw EOSError("Cannot start " + arguments.front());
  if (FId == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const int each : {SIGPIPE, SIGINT, SIGQUIT}) std::signal(each, SIG_DFL);
    dup2(childInput.Get(), STDIN_FILENO);
    dup2(FOutput.Get(), STDOUT_FILENO);
    dup2(FOutput.Get(), STDERR_FILENO);
    if (aCommand.FFolder.empty() || chdir(aCommand.FFolder.c_str()) == 0) {
      execvpe(argumentList.front(), argumentList.data(), environmentList.data());
    }
    _exit(127);
  }
  setpgid(FId, FId);
}

TChildProcess::~TChildProcess() {
  // The program is reaped only now, so its number cannot have gone to a stranger's process.
  kill(-FId, SIGKILL);
  kill(FId, SIGKILL);
  waitpid(FId, nullptr, 0);
}

void TChildProcess::WriteInput(std::string_view aText) {
  while (!aText.empty()) {
    const ssize_t count = write(FInput.Get(), aText.data(), aText.size());
    if (count < 0) return;  // the program has stopped reading; its output tells why
    aText.remove_prefix(count);
  }
}

void TChildProcess::CloseInput() {
  FInput = {};
}

void TChildProcess::Signal(int aSignal) {
  kill(FId, aSignal);
}

std::string TChildProcess::Output() const {
  return ReadFile(fmt::format("/proc/self/fd/{}", FOutput.Get()));
}

bool TChildProcess::WaitForOutput(std::string_view aText) {
  const auto printed = [&] { return Output().find(aText) != std::string::npos; };
  WaitUntil([&] { return printed() || !IsRunning(); }, std::chrono::minutes(1));
  return printed();
}

bool TChildProcess::IsRunning() {
  siginfo_t state{};
  if (!FExitCode && waitid(P_PID, FId, &state, WEXITED | WNOHANG | WNOWAIT) == 0 && state.si_pid != 0) {
    FExitCode = state.si_code == CLD_EXITED ? state.si_status : 128 + state.si_status;
  }
  return !FExitCode;
}

int TChildProcess::Wait(std::chrono::seconds aLimit) {
  if (!WaitUntil([this] { return !IsRunning(); }, aLimit)) {
    throw Exception("The program did not end in time. Its output:\n{}", Output());
  }
  return *FExitCode;
}

std::ostream& operator<<(std::ostream& aStream, const TRunResult& aResult) {
  return aStream << "exit code " << aResult.FExitCode << ", output:\n" << aResult.FOutput;
}

TRunResult RunCommand(const TCommand& aCommand, std::string_view aInput) {
  TChildProcess process(aCommand);
  process.WriteInput(aInput);
  process.CloseInput();
  const int code = process.Wait();
  return {code, process.Output()};
}

}  // namespace dravik::test
