#include "server/host/login/shell_connection.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/regex.h"
#include "platform/socket.h"
#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"

namespace dravik {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr int kDefaultTimeout = 15;
constexpr int kSSHPort = 22;
constexpr int kTelnetPort = 23;
constexpr std::string_view kCtrlC = "\x03";
constexpr std::size_t kLongestBuffer = 1 << 20;  // the oldest output of a host that never stops is dropped

std::vector<std::string> Items(const std::string& aList) {
  std::vector<std::string> items;
  for (const std::string_view item : Split(aList, ',')) {
    if (!item.empty()) items.emplace_back(item);
  }
  return items;
}

int NumberParam(const TParamList& aParams, std::string_view aName, int aDefault) {
  const std::string text = aParams.Get(aName);
  const int number = text.empty() ? aDefault : TextToIntDef(text, 0);
  if (number < 1) throw Exception("The parameter \"{}\" must be a positive number, not \"{}\".", aName, text);
  return number;
}

std::string_view WithoutLineEnds(std::string_view aText) {
  return aText.substr(0, aText.find_last_not_of("\r\n") + 1);
}

std::size_t StartOfLastLine(std::string_view aText) {
  return WithoutLineEnds(aText).find_last_of("\r\n") + 1;
}

bool ContainsAny(std::string_view aLine, const std::vector<std::string>& aKeys) {
  return std::ranges::any_of(aKeys,
                             [&](const std::string& key) { return aLine.find(key) != std::string::npos; });
}

bool EndsWithAny(std::string_view aLine, const std::vector<std::string>& aPrompts) {
  const std::string line = LowerCase(Trim(aLine));
  return std::ranges::any_of(aPrompts,
                             [&](const std::string& prompt) { return line.ends_with(LowerCase(prompt)); });
}

// The lines of aText without the host's echo of the command, and without those that steer the terminal.
std::string OutputOf(std::string_view aText, std::string_view aCommand) {
  const std::string text = DecodeTextFile(WithoutLineEnds(aText));
  std::vector<std::string> lines;
  for (const std::string_view line : Split(text, '\n')) lines.emplace_back(WithoutLineEnds(line));
  if (!lines.empty() && Trim(lines.front()) == aCommand) lines.erase(lines.begin());
  std::erase_if(lines, [](const std::string& line) { return line.find('\x1B') != std::string::npos; });
  return Join(lines, "\r\n");
}

}  // namespace

TShellConnection::TShellConnection(TParamList aParams, const std::filesystem::path& aKnownHosts)
    : FNegoc(std::move(aParams)),
      FPromptKeys(Items(FNegoc.Get("jshell_key"))),
      FTimeout(NumberParam(FNegoc, "timeout", kDefaultTimeout)) {
  Login(aKnownHosts);
  DetectPlatform();
}

TShellConnection::~TShellConnection() {
  try {
    LogReceived(true);
    if (FConnected) FTerminal->Write(kCtrlC);
  } catch (const std::exception&) {
    // The host has closed first.
  }
}

void TShellConnection::Login(const std::filesystem::path& aKnownHosts) {
  const bool isSSH = FNegoc.Get("SSH") == "1";
  const TTerminalAddress address{SplitHost(FNegoc.Get("host")).FHost,
                                 NumberParam(FNegoc, "login_port", isSSH ? kSSHPort : kTelnetPort), FTimeout};
  if (isSSH) {
    std::string key = FNegoc.Get("PrivateKey");
    if (LowerCase(key).ends_with(".ppk")) key = ReadFile(key);
    FTerminal = OpenSSH(address, {FNegoc.Get("user"), FNegoc.Get("password"), key, aKnownHosts});
  } else {
    FTerminal = OpenTelnet(address);
  }
  if (!WaitForReady()) FailWithTimeout();
  FLoggedIn = true;
}

void TShellConnection::DetectPlatform() {
  const std::string platform = FNegoc.Get("Platform");
  bool isWindows = platform == "Win";
  if (!isWindows && platform != "Unix") {
    const std::string release = RegExGroup(ExecuteCommand("jdiag"), R"(OS Release[^:]*:([^\n]+))", 1);
    isWindows = release.find("Windows") != std::string::npos;
  }
  FPlatformType = isWindows ? TPlatformType::Win : TPlatformType::Unix;
}

std::string TShellConnection::ExecuteCommand(const std::string& aCommand) {
  Type(aCommand);
  if (WaitForReady() && FNegoc.Get("trim_jshell_key") != "0") FBuffer.erase(StartOfLastLine(FBuffer));
  return OutputOf(FBuffer, aCommand);
}

void TShellConnection::SaveTextFile(const std::string& aFileName, const std::vector<std::string>& aLines) {
  // The operating system's prompt is whatever unfinished line the host comes to rest on.
  Type(FPlatformType == TPlatformType::Win ? "cmd" : "sh");
  const auto showsPrompt = [this] {
    return FBuffer.find('\n') != std::string::npos && !FBuffer.ends_with('\n');
  };
  WaitFor(showsPrompt, 1000ms);
  for (std::size_t size = 0; size != FBuffer.size() && size < kLongestBuffer / 2;) {
    size = FBuffer.size();
    WaitFor([&] { return FBuffer.size() != size; }, 100ms);
  }
  // A line counts as taken as soon as the host shows it: waiting for each prompt is slow on a real line.
  std::vector<std::string> keys = {"echo", "printf"};
  if (const std::string prompt(Trim(LastLine())); showsPrompt() && !prompt.empty()) keys.push_back(prompt);

  for (const std::string& line : aLines) {
    Type(WriteLineCommand(FPlatformType, line, aFileName, &line == aLines.data()));
    if (!WaitFor([&] { return ContainsAny(FBuffer, keys); }, FTimeout)) FailWithTimeout();
    Logger().Log(llAll, "#");
  }
  // Only the jshell's own prompt proves that every line typed ahead has been run.
  Type("exit");
  if (!WaitForReady()) FailWithTimeout();
}

void TShellConnection::KeepAlive(std::chrono::milliseconds aInterval, const std::stop_token& aStop) {
  try {
    for (;;) {
      WaitFor([] { return false; }, aInterval, aStop);
      if (!FConnected) return;
      Type("");
    }
  } catch (const EAbort&) {
    // Whoever starts the command again must find its port free.
    FBuffer.clear();
    FTerminal->Write(kCtrlC);
    WaitFor([this] { return ContainsAny(LastLine(), FPromptKeys); }, 5000ms);
  }
}

void TShellConnection::Send(std::string_view aLine) {
  FBuffer.clear();
  FTerminal->Write(std::string(aLine) + (FPlatformType == TPlatformType::Win ? "\r\n" : "\n"));
}

void TShellConnection::Type(std::string_view aLine) {
  WaitFor([] { return false; }, 0ms);
  if (!FConnected) FailWithTimeout();
  Send(aLine);
}

bool TShellConnection::WaitFor(const std::function<bool()>& aIsDone, std::chrono::milliseconds aLimit,
                               const std::stop_token& aStop) {
  const auto end = TClock::now() + aLimit;
  do {
    const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(end - TClock::now()), 0ms);
    std::optional<std::string> bytes = FConnected ? FTerminal->Read(left, aStop) : std::nullopt;
    FConnected = bytes.has_value();
    if (!FConnected) return false;
    if (!bytes->empty()) Receive(std::move(*bytes));
    if (aIsDone()) return true;
  } while (TClock::now() < end);
  return false;
}

bool TShellConnection::WaitForReady() {
  const bool isReady = WaitFor([&] { return ContainsAny(LastLine(), FPromptKeys); }, FTimeout);
  LogReceived(true);
  return isReady;
}

void TShellConnection::Receive(std::string aBytes) {
  std::ranges::replace(aBytes, '\0', ' ');
  if (FNegoc.Get("log") == "1") FUnlogged += aBytes;
  LogReceived(FUnlogged.size() > kLongestBuffer);
  FBuffer += aBytes;
  if (FBuffer.size() > kLongestBuffer) FBuffer.erase(0, kLongestBuffer / 2);
  if (!FLoggedIn) AnswerLoginQuestion();
}

void TShellConnection::AnswerLoginQuestion() {
  const std::string line = LastLine();
  if (EndsWithAny(line, Items(FNegoc.Get("user_prompt")))) return Send(FNegoc.Get("user"));
  if (EndsWithAny(line, Items(FNegoc.Get("pswd_prompt")))) {
    if (std::exchange(FPasswordProcessed, true)) throw EInvalidUserOrPassword();
    return Send(FNegoc.Get("password"));
  }
  // A host that echoes the password is not asking a question, whatever characters it holds.
  if (Trim(line) == FNegoc.Get("password")) return;
  for (const auto& [name, answer] : FNegoc) {
    if (name.size() > 1 && name.starts_with('#') && line.find(name.substr(1)) != std::string::npos) {
      return Send(answer);
    }
  }
}

std::string TShellConnection::LastLine() const {
  return DecodeTextFile(WithoutLineEnds(FBuffer).substr(StartOfLastLine(FBuffer)));
}

void TShellConnection::LogReceived(bool aUnfinishedLineToo) {
  const std::size_t size = aUnfinishedLineToo ? FUnlogged.size() : FUnlogged.rfind('\n') + 1;
  const std::string text = WithoutPassword(WithoutLineEnds(std::string_view(FUnlogged).substr(0, size)));
  if (!text.empty()) Logger().Log(llDebug, DecodeTextFile(text));
  FUnlogged.erase(0, size);
}

std::string TShellConnection::WithoutPassword(std::string_view aText) const {
  return WithoutServerKey(ReplaceAll(aText, FNegoc.Get("password"), "********"));
}

void TShellConnection::FailWithTimeout() const {
  throw ETimeout("Timeout ({})", WithoutPassword(LastLine()));
}

}  // namespace dravik
