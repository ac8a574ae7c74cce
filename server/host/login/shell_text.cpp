#include "server/host/login/shell_text.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/error.h"

namespace dravik {
namespace {

void RefuseControlCharacters(std::string_view aText) {
  if (std::ranges::any_of(aText, [](unsigned char byte) { return byte < ' ' || byte == 0x7F; })) {
    throw Exception("A text with a control character cannot be typed at the host's shell.");
  }
}

std::string SingleQuoted(std::string_view aText) {
  return "'" + ReplaceAll(aText, "'", R"('\'')") + "'";
}

std::string UnixEcho(std::string_view aLine) {
  // Some shells' echo reads backslashes and options in its text.
  const bool isSafeForEcho = !aLine.starts_with('-') && aLine.find('\\') == std::string_view::npos;
  return (isSafeForEcho ? "echo " : R"(printf '%s\n' )") + SingleQuoted(aLine);
}

std::string WindowsEcho(std::string_view aLine) {
  // "echo" takes these for orders, but prints whatever follows "echo[".
  const std::string_view word = Trim(aLine);
  const bool isOrder =
      word.empty() || SameText(word, "on") || SameText(word, "off") || word.starts_with("/?");
  std::string command = isOrder ? "echo[" : "echo ";
  for (const char each : aLine) {
    if (std::string_view("<>&|^\"%").find(each) != std::string_view::npos) command += '^';
    command += each;
  }
  return command;
}

}  // namespace

std::string QuotedWord(TPlatformType aPlatform, std::string_view aWord) {
  RefuseControlCharacters(aWord);
  const auto isPlain = [](char each) {
    return IsLetter(each) || IsDigit(each) || std::string_view("._-+/").find(each) != std::string_view::npos;
  };
  if (!aWord.empty() && std::ranges::all_of(aWord, isPlain)) return std::string(aWord);
  if (aPlatform == TPlatformType::Unix) return SingleQuoted(aWord);
  if (aWord.find_first_of("\"%") != std::string_view::npos) {
    throw Exception("The name {} cannot be quoted for a Windows host.", aWord);
  }
  return QuotedStr(aWord, '"');
}

std::string CommandLine(TPlatformType aPlatform, const std::vector<std::string>& aWords) {
  std::vector<std::string> quoted;
  for (const std::string& word : aWords) quoted.push_back(QuotedWord(aPlatform, word));
  return Join(quoted, " ");
}

std::string ScriptCommandLine(TPlatformType aPlatform, const std::vector<std::string>& aWords) {
  std::vector<std::string> words = aWords;
  std::string& program = words.at(0);
  if (!program.ends_with(".sh") && !program.ends_with(".cmd")) return CommandLine(aPlatform, words);
  program.erase(program.rfind('.'));
  program = aPlatform == TPlatformType::Unix ? "./" + program + ".sh" : program + ".cmd";
  return CommandLine(aPlatform, words) + (aPlatform == TPlatformType::Win ? " <nul" : "");
}

std::string WriteLineCommand(TPlatformType aPlatform, std::string_view aLine, std::string_view aFileName,
                             bool aIsFirst) {
  aLine = aLine.substr(0, aLine.find_last_not_of(' ') + 1);
  RefuseControlCharacters(aLine);
  return (aPlatform == TPlatformType::Unix ? UnixEcho(aLine) : WindowsEcho(aLine)) +
         (aIsFirst ? " > " : " >> ") + QuotedWord(aPlatform, aFileName);
}

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The digits behind the label, as far as they go.
std::size_t KeyLength(std::string_view aOutput, std::size_t aStart) {
  const std::size_t end = aOutput.find_first_not_of(kHexDigits, aStart);
  return (end == std::string_view::npos ? aOutput.size() : end) - aStart;
}

}  // namespace

std::string ServerKeyIn(std::string_view aOutput) {
  const std::size_t label = aOutput.find(kServerKeyLabel);
  if (label == std::string_view::npos) return "";
  const std::size_t start = label + kServerKeyLabel.size();
  return std::string(aOutput.substr(start, KeyLength(aOutput, start)));
}

std::string WithoutServerKey(std::string_view aOutput) {
  std::string text(aOutput);
  for (std::size_t label = text.find(kServerKeyLabel); label != std::string::npos;
       label = text.find(kServerKeyLabel, label + 1)) {
    const std::size_t start = label + kServerKeyLabel.size();
    text.replace(start, KeyLength(text, start), "********");
  }
  return text;
}

}  // namespace dravik
