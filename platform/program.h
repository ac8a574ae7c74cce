#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The running program: its version, its places and its command line.
namespace dravik {

struct TVersion {
  int FMajor;
  int FMinor;
  int FPatch;
};

// The one version of all our programs.
TVersion ProductVersion();

std::filesystem::path ProgramPath();

// The data folder: $OSTREL_DATA_DIR, else /var/lib/Ostrel.
std::filesystem::path GetConfigFolder();

// $TMPDIR, else /tmp.
std::filesystem::path SystemTempFolder();

using TArguments = std::vector<std::string>;

// Whether an argument is aName after "-" or "/", in any case.
bool HasSwitch(const TArguments& aArguments, std::string_view aName);

// The body of every console program's main. aMain gets the arguments after the program's name. An exception
// becomes the line "Class: message" on standard error and exit code 1. A write to a closed connection or
// beyond the file-size limit is an error of that write, not the end of the process.
int RunProgram(int aCount, char** aValues, const std::function<int(const TArguments&)>& aMain);

}  // namespace dravik
