#include "tests/support/postgres/postgres.h"

#include <pwd.h>
#include <unistd.h>

#include <csignal>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/connection_string.h"
#include "tests/support/places.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

// Debian keeps the server's programs off the search path, in a folder for each version.
std::string ServerProgram(std::string_view aName) {
  const std::filesystem::path root = "/usr/lib/postgresql";
  for (const std::string& version : FileNames(root)) {
    if (const auto program = root / version / "bin" / aName; exists(program)) return program;
  }
  throw Exception("PostgreSQL's program \"{}\" is not installed.", aName);
}

// PostgreSQL refuses to run as root, so root hands the folder and the work to "nobody".
TCommand AsOrdinaryUser(std::vector<std::string> aArguments, const std::filesystem::path& aFolder) {
  std::vector<std::string> command = {"setpriv", "--pdeathsig=QUIT"};
  if (geteuid() == 0) {
    const passwd* user = getpwnam("nobody");
    if (!user || chown(aFolder.c_str(), user->pw_uid, user->pw_gid) != 0) {
      throw EOSError("Cannot hand the database folder to the user \"nobody\"");
    }
    command.insert(command.end(), {fmt::format("--reuid={}", user->pw_uid),
                                   fmt::format("--regid={}", user->pw_gid), "--clear-groups"});
  }
  command.insert(command.end(), aArguments.begin(), aArguments.end());
  return {.FArguments = command, .FEnvironment = {{"LC_ALL", "C"}}, .FFolder = aFolder};
}

}  // namespace

TPostgres::TPostgres() : FPort(FreePort()), FPassword(ToHex(RandomBytes(12))) {
  // Debian sets the driver up to write a log for each process into /tmp.
  setenv("ODBCSYSINI", (SourceFolder() / "tests/support/postgres").c_str(), 0);

  const auto passwordFile = FFolder.Write("password", FPassword);
  permissions(passwordFile, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  const TRunResult made = RunCommand(
      AsOrdinaryUser({ServerProgram("initdb"), "--pgdata=data", "--username=dravik", "--pwfile=password",
                      "--auth=md5", "--encoding=UTF8", "--locale=C", "--no-sync"},
                     FFolder.Path()));
  if (made.FExitCode != 0) throw Exception("initdb failed: {}", made.FOutput);

  FServer.emplace(AsOrdinaryUser(
      {ServerProgram("postgres"), "-D", "data", "-p", std::to_string(FPort), "--listen_addresses=127.0.0.1",
       "--unix_socket_directories=", "--dynamic_shared_memory_type=mmap", "--fsync=off"},
      FFolder.Path()));
  if (!FServer->WaitForOutput("ready to accept connections")) {
    throw Exception("PostgreSQL did not start: {}", FServer->Output());
  }
}

// Killed outright, the server would leave its shared memory and its children behind.
TPostgres::~TPostgres() {
  FServer->Signal(SIGQUIT);
  WaitUntil([this] { return !FServer->IsRunning(); });
}

std::string TPostgres::ConnectionString(std::string_view aUser, std::string_view aPassword) const {
  return OdbcConnectionString({{"Driver", "psqlodbcw.so"},
                               {"Server", "127.0.0.1"},
                               {"Port", std::to_string(FPort)},
                               {"Database", "postgres"},
                               {"UID", std::string(aUser)},
                               {"PWD", std::string(aPassword)}});
}

void TPostgres::Execute(std::string_view aSql) const {
  TOdbcConnection(ConnectionString()).Execute(aSql);
}

}  // namespace dravik::test
