#pragma once

#include <string>
#include <string_view>
#include <vector>

// What is typed at a T24 host's shells. Every text from outside is quoted so that it stays text. A control
// character cannot be quoted at a terminal, and raises.
namespace dravik {

enum class TPlatformType { Unix, Win };

// A word of a command: as it is when it is plain, else quoted.
std::string QuotedWord(TPlatformType aPlatform, std::string_view aWord);

std::string CommandLine(TPlatformType aPlatform, const std::vector<std::string>& aWords);

// A script is called by its ".sh" name or its ".cmd" name, and the host gets the one that it can run.
// The arguments keep their names.
std::string ScriptCommandLine(TPlatformType aPlatform, const std::vector<std::string>& aWords);

// The command of the operating system's shell that starts a text file with this line, or appends it.
std::string WriteLineCommand(TPlatformType aPlatform, std::string_view aLine, std::string_view aFileName,
                             bool aIsFirst);

// A component that the server starts prints the key that the server's requests must carry, in a line of its
// own that begins with this.
constexpr std::string_view kServerKeyLabel = "Server key: ";

// The key in the host's output; empty when there is none.
std::string ServerKeyIn(std::string_view aOutput);
// For a log: the output with the key's digits replaced.
std::string WithoutServerKey(std::string_view aOutput);

}  // namespace dravik
