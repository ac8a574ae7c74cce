#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "server/host/param_list.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

enum class TLoginKind { Telnet, SSH };

// For the names of parameterised tests.
std::string NameOf(TLoginKind aKind);

// A T24 host as a terminal sees it: a real telnetd or sshd on a loopback port, with the stand-in jshell
// (jshell.py) behind it. The account "t24" exists only in files of the temporary folder.
class TLoginHost {
 public:
  static constexpr std::string_view kUser = "t24";
  static constexpr std::string_view kPassword = "s3cret-pä55";

  explicit TLoginHost(TLoginKind aKind);

  // The login's working folder.
  std::filesystem::path Account() const { return FFolder / "account"; }
  // After a test has put files into the account: makes them the login's own.
  void HandOver() const;

  // What logs in here, with a data source's usual prompts and rules.
  TParamList Params() const;

  // One of those that jshell.py lists.
  void AddQuirk(std::string_view aName) const;
  void Authorize(std::string_view aPublicKey) const;
  void RestartWithAnotherHostKey();

 private:
  void Start();

  const TLoginKind FKind;
  const int FPort;
  TTempFolder FFolder;
  std::optional<TChildProcess> FServer;
};

}  // namespace dravik::test
