#include "tests/support/login/login_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"
#include "platform/error.h"
#include "tests/support/places.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

namespace fs = std::filesystem;

// Under root the servers would write the machine's login records and want its folders, so root steps down.
constexpr unsigned kNobody = 65534;

unsigned UserId() {
  return geteuid() == 0 ? kNobody : geteuid();
}

unsigned GroupId() {
  return geteuid() == 0 ? kNobody : getegid();
}

// The group that a new terminal gets. sshd must find it under the name "tty", since it cannot change it.
unsigned TerminalGroupId() {
  const TDescriptor terminal(posix_openpt(O_RDWR | O_NOCTTY));
  struct stat status {};
  if (!terminal || stat(ptsname(terminal.Get()), &status) != 0) throw EOSError("Cannot open a terminal");
  return status.st_gid == getegid() ? GroupId() : status.st_gid;
}

std::string Run(std::vector<std::string> aArguments) {
  const TRunResult result = RunCommand({std::move(aArguments)});
  if (result.FExitCode != 0) throw Exception(result.FOutput);
  return std::string(Trim(result.FOutput));
}

}  // namespace

std::string NameOf(TLoginKind aKind) {
  return aKind == TLoginKind::SSH ? "SSH" : "Telnet";
}

TLoginHost::TLoginHost(TLoginKind aKind) : FKind(aKind), FPort(FreePort()) {
  for (const char* name : {"account", "catalogue", "quirks"}) fs::create_directory(FFolder / name);
  fs::copy_file(SourceFolder() / "tests/support/login/jshell.py", FFolder / "jshell");
  fs::permissions(FFolder / "jshell", fs::perms::owner_all);

  const std::string home = FFolder.Path();
  const std::string hash = Run({"openssl", "passwd", "-6", std::string(kPassword)});
  FFolder.Write("passwd", fmt::format("{}:x:{}:{}::{}:{}/jshell\n", kUser, UserId(), GroupId(), home, home));
  FFolder.Write("shadow", fmt::format("{}:{}:19000:0:99999:7:::\n", kUser, hash));
  FFolder.Write("group", fmt::format("{}:x:{}:\ntty:x:{}:\n", kUser, GroupId(), TerminalGroupId()));
  FFolder.Write("sshd_config",
                fmt::format("ListenAddress 127.0.0.1:{0}\nHostKey {1}/host_key\nPidFile none\n"
                            "AuthorizedKeysFile {1}/authorized_keys\nStrictModes no\nUsePAM no\n"
                            "PrintMotd no\nPrintLastLog no\nMaxStartups 100\n",
                            FPort, home));
  Start();
}

void TLoginHost::Start() {
  TCommand command;
  if (geteuid() == 0) {
    command.FArguments = {"setpriv", fmt::format("--reuid={}", kNobody), fmt::format("--regid={}", kNobody),
                          "--clear-groups", "--pdeathsig=keep"};
  }
  std::vector<std::string> server;
  if (FKind == TLoginKind::SSH) {
    Run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", FFolder / "host_key"});
    server = {"env",
              "LD_PRELOAD=libnss_wrapper.so",
              "NSS_WRAPPER_PASSWD=" + (FFolder / "passwd").string(),
              "NSS_WRAPPER_SHADOW=" + (FFolder / "shadow").string(),
              "NSS_WRAPPER_GROUP=" + (FFolder / "group").string(),
              "/usr/sbin/sshd",
              "-De",
              "-f",
              FFolder / "sshd_config"};
  } else {
    // socat stands in for inetd.
    server = {"socat", fmt::format("TCP-LISTEN:{},bind=127.0.0.1,reuseaddr,fork,backlog=32", FPort),
              "EXEC:/usr/sbin/telnetd -h -E " + (FFolder / "jshell").string() + ",nofork"};
  }
  command.FArguments.insert(command.FArguments.end(), server.begin(), server.end());
  HandOver();
  FServer.emplace(command);
  if (!WaitUntil([this] { return IsListening(FPort) || !FServer->IsRunning(); }) || !FServer->IsRunning()) {
    throw Exception("The terminal server did not start: {}", FServer->Output());
  }
}

void TLoginHost::HandOver() const {
  if (geteuid() == 0) Run({"chown", "-R", fmt::format("{0}:{0}", kNobody), FFolder.Path()});
}

TParamList TLoginHost::Params() const {
  TParamList params;
  params.Set("host", "127.0.0.1");
  params.Set("login_port", std::to_string(FPort));
  params.Set("SSH", FKind == TLoginKind::SSH ? "1" : "0");
  params.Set("user", kUser);
  params.Set("password", kPassword);
  params.Set("jshell_key", "~ -->");
  params.Set("user_prompt", "login as:,login:,Account Name:");
  params.Set("pswd_prompt", "password:");
  params.Set("#START GLOBUS Y/N", "N");
  params.Set("timeout", "60");
  return params;
}

void TLoginHost::AddQuirk(std::string_view aName) const {
  FFolder.Write(fs::path("quirks") / aName, "");
}

void TLoginHost::Authorize(std::string_view aPublicKey) const {
  FFolder.Write("authorized_keys", aPublicKey);
  HandOver();
}

void TLoginHost::RestartWithAnotherHostKey() {
  FServer.reset();
  fs::remove(FFolder / "host_key");
  Start();
}

}  // namespace dravik::test
