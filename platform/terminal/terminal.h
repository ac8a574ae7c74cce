#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace dravik {

struct EInvalidUserOrPassword : Exception {
  EInvalidUserOrPassword() : Exception("Invalid username or password.") {}
};

struct ESSHError : Exception {
  using Exception::Exception;
};

// A terminal on another machine; the connection closes with the object. For one thread at a time.
class ITerminal {
 public:
  virtual ~ITerminal() = default;

  // What the host prints within aLimit, which may be no text; nothing once the connection has ended.
  // A stop raises EAbort.
  virtual std::optional<std::string> Read(std::chrono::milliseconds aLimit, const std::stop_token& aStop) = 0;
  virtual void Write(std::string_view aText) = 0;
};

struct TTerminalAddress {
  std::string FHost;
  int FPort;
  std::chrono::seconds FTimeout;  // for connecting, and for each write
};

struct TSSHLogin {
  std::string FUser;
  std::string FPassword;              // also the pass phrase of the key
  std::string FPrivateKey;            // the text of an OpenSSH, PEM or PuTTY key; may be empty
  std::filesystem::path FKnownHosts;  // in OpenSSH's format
};

constexpr char kTerminalType[] = "VT100";
// Wide, so that a shell with a line editor does not fold the echo of a command.
constexpr int kTerminalColumns = 240;
constexpr int kTerminalRows = 24;

std::unique_ptr<ITerminal> OpenTelnet(const TTerminalAddress& aAddress);

// Records the host's key at the first successful login. A host that later shows another key is refused
// before it is sent any secret.
std::unique_ptr<ITerminal> OpenSSH(const TTerminalAddress& aAddress, const TSSHLogin& aLogin);

}  // namespace dravik
