#pragma once

#include <string>
#include <vector>

namespace dravik {

struct TProcessResult {
  int FExitCode;        // 128 plus the signal for a program that was killed
  std::string FOutput;  // standard output and error together
};

// Runs a program to its end, without a shell and without input. The first argument is a path, or a name on
// the search path. Raises EOSError when the program cannot be started.
TProcessResult RunProcess(std::vector<std::string> aArguments);

}  // namespace dravik
