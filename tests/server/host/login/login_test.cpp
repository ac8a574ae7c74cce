#include <gmock/gmock.h>

#include <future>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "server/host/login/core_client_registry.h"
#include "server/host/login/upload.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/login/login_host.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr char kUnpacker[] = "PROGRAM CORECLIENT.INSTALL\r\nEND\r\n";

TEST(ShellText, FitsCommandsToTheHost) {
  const auto posix = TPlatformType::Unix;
  const auto win = TPlatformType::Win;
  EXPECT_EQ(ScriptCommandLine(posix, {"a.cmd", "x.cmd", "it's"}), R"(./a.sh x.cmd 'it'\''s')");
  EXPECT_EQ(ScriptCommandLine(win, {"a.sh", "x.sh", "a&b"}), R"(a.cmd x.sh "a&b" <nul)");
  EXPECT_EQ(WriteLineCommand(posix, "a b  ", "f", true), "echo 'a b' > f");
  EXPECT_EQ(WriteLineCommand(win, " ", "f", false), "echo[ >> f");
  EXPECT_EQ(WriteLineCommand(win, "off", "f", false), "echo[off >> f");
  EXPECT_EQ(WriteLineCommand(win, R"(<a>&"|%^)", "f g", true), R"(echo ^<a^>^&^"^|^%^^ > "f g")");
  EXPECT_THROW(QuotedWord(posix, "a\x15reboot"), Exception);
  EXPECT_THROW(QuotedWord(win, "a\"&b"), Exception);
  EXPECT_THROW(WriteLineCommand(win, "a\nb", "f", true), Exception);
}

TEST(Upload, CutsAFileIntoParts) {
  const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {{0, {1}},
                                                                    {300, {4}},
                                                                    {29'899, {299}},
                                                                    {29'900, {300, 0}},
                                                                    {149'899, {300, 300, 300, 300, 299}},
                                                                    {149'900, {301, 301, 301, 301, 296}},
                                                                    {200'000, {401, 401, 401, 401, 397}}};
  for (const auto& [size, expected] : cases) {
    std::vector<std::size_t> lineCounts;
    for (const auto& part : UploadParts(std::string(size, 'x'))) lineCounts.push_back(part.size());
    EXPECT_EQ(lineCounts, expected) << size;
  }
}

class TLoginFixture {
 protected:
  explicit TLoginFixture(TLoginKind aKind) : FHost(aKind) {}

  std::string Hello() { return FComm.Execute(FParams, {"printf", R"(one\n\033[2Jhidden\ntwo\n)"}, false); }

  TLoginHost FHost;
  TParamList FParams = FHost.Params();
  TTempFolder FData;
  TjBASEComm FComm{FData.Path()};
};

class Login : public testing::TestWithParam<TLoginKind>, protected TLoginFixture {
 protected:
  Login() : TLoginFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(, Login, testing::Values(TLoginKind::Telnet, TLoginKind::SSH),
                         [](const auto& aCase) { return NameOf(aCase.param); });

TEST_P(Login, AnswersPromptsThatComeInPiecesAndLogsNoPassword) {
  FHost.AddQuirk("split-prompts");
  FHost.AddQuirk("echo-password");
  FParams.Set("log", "1");
  const TCapturedLog log;
  EXPECT_EQ(Hello(), "one\r\ntwo");
  FComm.Execute(FParams, {"echo", std::string(TLoginHost::kPassword)}, false);
  EXPECT_THAT(log.Text(),
              testing::AllOf(HasSubstr("START GLOBUS"), HasSubstr("********"), Not(HasSubstr("s3cret"))));
}

TEST_P(Login, SaysWhyItFailed) {
  FParams.Set("password", "wrong");
  EXPECT_EQ(ErrorOf([&] { Hello(); }), "EInvalidUserOrPassword: Invalid username or password.");

  FParams = FHost.Params();
  FHost.AddQuirk("no-compile");
  EXPECT_EQ(ErrorOf([&] { InstallBinary(FComm, FParams, kUnpacker, "f", ""); }),
            "ECompileException: Failed to compile CORECLIENT.INSTALL: syntax error in CORECLIENT.INSTALL");
  EXPECT_TRUE(fs::is_empty(FHost.Account()));

  FHost.AddQuirk("silent");
  // A busy machine may need longer to get as far as that line.
  const std::string expected = "ETimeout: Timeout (Closed for the end of day)";
  std::string error;
  for (int seconds = 1; seconds <= 32 && error != expected; seconds *= 2) {
    FParams.Set("timeout", std::to_string(seconds));
    error = ErrorOf([&] { Hello(); });
  }
  EXPECT_EQ(error, expected);
}

TEST_P(Login, TypesHostileTextAsText) {
  const std::vector<std::string> lines = {
      "it's'; touch made; '", "a & b | c > d", "", "$(touch made) `id`", "-n", R"(back\nslash\c)"};
  const std::string name = "a b'; touch made; '";
  FComm.New(FParams)->SaveTextFile(name, lines);
  EXPECT_THAT(FileNames(FHost.Account()), ElementsAre(name));
  EXPECT_EQ(ReadFile(FHost.Account() / name), Join(lines, "\n") + "\n");
}

TEST_P(Login, UploadsByteForByteWhereTheCountsTurnOver) {
  for (const std::size_t size : {0, 300, 29'900, 30'001, 149'900}) {
    ReplaceFile(FHost.Account() / "f.cmd.base64.5", ToBase64("left by a broken upload") + "\n");
    const std::string content = RandomBytes(size);
    InstallBinary(FComm, FParams, kUnpacker, "f.cmd", content);
    EXPECT_THAT(FileNames(FHost.Account()), ElementsAre("f.cmd"));
    EXPECT_TRUE(ReadFile(FHost.Account() / "f.cmd") == content) << size;
  }
}

TEST_P(Login, KeepsTheOldFileWhenAnUploadBreaksOff) {
  ReplaceFile(FHost.Account() / "f", "old");
  FHost.AddQuirk("hang-up");
  EXPECT_EQ(
      ErrorOf([&] { InstallBinary(FComm, FParams, kUnpacker, "f", std::string(1'000'000, 'x')); }),
      "EInstallFailure: Failed to install CORECLIENT.INSTALL module. Please copy \"f\" file to \"127.0.0.1\" "
      "host manualy.");
  EXPECT_EQ(ReadFile(FHost.Account() / "f"), "old");
}

TEST_P(Login, StartsAComponentOnceForThreadsThatMissItTogether) {
  const int port = FreePort();
  // With the trap, CTRL-C ends the script only after its listener.
  ReplaceFile(FHost.Account() / "dravik_startup.sh",
              fmt::format("#!/bin/sh\ntrap : INT\necho \"$1 $2\" >> starts\n"
                          "socat -d -d TCP-LISTEN:{},bind=127.0.0.1,reuseaddr,fork OPEN:/dev/null 2>&1 |\n"
                          "  sed -un '1s/.*/Press CTRL-C to stop the server.../p'\n",
                          port),
              0755);
  FParams.Set("port", std::to_string(port));
  FParams.Set("clientname", "a&b.jar");
  TCoreClient clients(FData.Path());
  std::vector<std::future<bool>> callers;
  for (int caller = 0; caller < 6; ++caller) {
    callers.push_back(std::async(std::launch::async, [&, params = FParams]() mutable {
      return clients.IsRunning(params) || clients.Start(params);
    }));
  }
  for (auto& caller : callers) EXPECT_TRUE(caller.get());
  EXPECT_EQ(ReadFile(FHost.Account() / "starts"), "a&b.jar -nolog\n");
  EXPECT_TRUE(clients.IsRunning(FParams));
  EXPECT_TRUE(clients.IsStarted(FParams));

  clients.Stop(FParams);
  EXPECT_FALSE(IsListening(port));
  EXPECT_FALSE(clients.IsStarted(FParams));

  fs::remove(FHost.Account() / "dravik_startup.sh");
  EXPECT_FALSE(clients.Start(FParams)) << "a script that does not print the start line";
  EXPECT_FALSE(clients.IsStarted(FParams));
}

class TelnetLogin : public testing::Test, protected TLoginFixture {
 protected:
  TelnetLogin() : TLoginFixture(TLoginKind::Telnet) {}
};

TEST_F(TelnetLogin, AsksTheHostForItsPlatform) {
  FHost.AddQuirk("windows");
  EXPECT_THAT(FComm.Execute(FParams, {"start.sh", "x"}, false), HasSubstr("ran [start.cmd x <nul]"));
}

TEST_F(TelnetLogin, KeepsARunningCommandAliveWithEmptyLines) {
  FParams.Set("jshell_key", "~ -->,running");
  const auto shell = FComm.New(FParams);
  shell->ExecuteCommand("echo run''ning; cat > heard");
  const std::jthread keeper(
      [&](const std::stop_token& stop) { shell->KeepAlive(std::chrono::milliseconds(10), stop); });
  const fs::path heard = FHost.Account() / "heard";
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(heard) && ReadFile(heard).starts_with("\n\n"); }));
}

TEST_F(TelnetLogin, TakesTheHostsUrgentDataMarkForNoText) {
  // The server sends one when a program discards the terminal's output.
  const std::string program = "import termios; termios.tcflush(1, termios.TCOFLUSH); print(6 * 7)";
  EXPECT_THAT(FComm.Execute(FParams, {"python3", "-c", program}, false),
              testing::AllOf(HasSubstr("42"), Not(HasSubstr("ò"))));
}

class SSHLogin : public testing::Test, protected TLoginFixture {
 protected:
  SSHLogin() : TLoginFixture(TLoginKind::SSH) {}
};

TEST_F(SSHLogin, RefusesAHostWhoseKeyHasChanged) {
  Hello();
  const std::string known = ReadFile(FData / "known_hosts");
  EXPECT_THAT(known, HasSubstr(" ssh-ed25519 "));
  FHost.RestartWithAnotherHostKey();
  EXPECT_THAT(ErrorOf([&] { Hello(); }), HasSubstr("The SSH host key of 127.0.0.1 differs"));
  EXPECT_EQ(ReadFile(FData / "known_hosts"), known);
}

TEST_F(SSHLogin, TakesKeysInEveryForm) {
  struct TCase {
    std::string FType;
    std::string FPassPhrase;
    std::string FForm;  // options of puttygen
  };
  const TCase cases[] = {{"ed25519", "", "--ppk-param version=3"},
                         {"rsa", "phrase", "--ppk-param version=3,passes=2,memory=1024"},
                         {"ecdsa", "phrase", "--ppk-param version=2"},
                         {"rsa", "", "--ppk-param version=2"},
                         {"ed25519", "phrase", "-O private-openssh-new"},
                         {"rsa", "phrase", "-O private-openssh"}};
  for (const TCase& each : cases) {
    SCOPED_TRACE(each.FType + " " + each.FForm);
    FData.Write("phrase", each.FPassPhrase + "\n");
    const std::string script = fmt::format(
        "puttygen -q -t {} --random-device /dev/urandom --new-passphrase phrase {} -o key.PPK && "
        "puttygen -L --old-passphrase phrase key.PPK",
        each.FType, each.FForm);
    const TRunResult made =
        RunCommand({{"sh", "-c", script}, {{"PUTTYRANDOMSEED", FData / "seed"}}, FData.Path()});
    ASSERT_EQ(made.FExitCode, 0) << made.FOutput;
    FHost.Authorize(made.FOutput);
    const bool isPutty = each.FForm.starts_with("--ppk");
    FParams.Set("PrivateKey", isPutty ? (FData / "key.PPK").string() : ReadFile(FData / "key.PPK"));
    FParams.Set("password", each.FPassPhrase);
    EXPECT_EQ(Hello(), "one\r\ntwo");
    if (!each.FPassPhrase.empty()) {
      FParams.Set("password", "wrong");
      EXPECT_EQ(ErrorOf([&] { Hello(); }), "ESSHError: Invalid private key");
    }
  }
}

}  // namespace
}  // namespace dravik::test
