#include "platform/program.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/files.h"

namespace dravik {
namespace {

std::filesystem::path FolderFromEnvironment(const char* aName, const char* aDefault) {
  const char* value = std::getenv(aName);
  return std::filesystem::absolute(value != nullptr && *value != '\0' ? value : aDefault);
}

}  // namespace

TVersion ProductVersion() {
  return {DRAVIK_MAJOR, DRAVIK_MINOR, DRAVIK_PATCH};
}

std::filesystem::path ProgramPath() {
  return std::filesystem::read_symlink("/proc/self/exe");
}

std::filesystem::path GetConfigFolder() {
  return FolderFromEnvironment("OSTREL_DATA_DIR", "/var/lib/Ostrel");
}

std::filesystem::path SystemTempFolder() {
  return FolderFromEnvironment("TMPDIR", "/tmp");
}

bool HasSwitch(const TArguments& aArguments, std::string_view aName) {
  return std::ranges::any_of(aArguments, [aName](std::string_view argument) {
    return (argument.starts_with('-') || argument.starts_with('/')) && SameText(argument.substr(1), aName);
  });
}

int RunProgram(int aCount, char** aValues, const std::function<int(const TArguments&)>& aMain) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Whoever reads our output through a pipe sees each line when it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    return aMain(TArguments(aValues + std::min(aCount, 1), aValues + aCount));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", DescribeError(error).c_str());
    return EXIT_FAILURE;
  }
}

}  // namespace dravik
