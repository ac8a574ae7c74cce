#include "platform/subprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "platform/error.h"
#include "platform/files.h"

namespace dravik {
namespace {

pid_t Spawn(std::vector<std::string>& aArguments, const TDescriptor& aOutput) {
  std::vector<char*> values;
  for (std::string& argument : aArguments) values.push_back(argument.data());
  values.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, aOutput.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, aOutput.Get(), STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t id = 0;
  const int code = posix_spawnp(&id, values.front(), &actions, nullptr, values.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (code != 0) throw EOSError(fmt::format("Cannot run \"{}\"", aArguments.front()), code);
  return id;
}

}  // namespace

TProcessResult RunProcess(std::vector<std::string> aArguments) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) throw EOSError("Cannot create a pipe");
  const TDescriptor reading(ends[0]);
  const pid_t id = Spawn(aArguments, TDescriptor(ends[1]));

  std::string output;
  std::array<char, 4096> buffer{};
  while (const ssize_t count = TEMP_FAILURE_RETRY(read(reading.Get(), buffer.data(), buffer.size()))) {
    if (count < 0) break;
    output.append(buffer.data(), static_cast<std::size_t>(count));
  }
  int status = 0;
  if (TEMP_FAILURE_RETRY(waitpid(id, &status, 0)) < 0) throw EOSError("Cannot wait for a program");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), std::move(output)};
}

}  // namespace dravik
