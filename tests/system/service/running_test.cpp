#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>
#include <future>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "platform/socket.h"
#include "protocol/services/admin_service.h"
#include "tests/support/bank/component.h"
#include "tests/support/bank/scripted_peer.h"
#include "tests/support/error_of.h"
#include "tests/support/server/api_session.h"
#include "tests/support/server/running_server.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using namespace testing;

constexpr std::string_view kGaveUp = "Exiting without the calls that have not ended";

// Where systemd would listen for a service's reports.
class TNotifySocket {
 public:
  explicit TNotifySocket(const std::string& aPath) : FSocket(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{.sun_family = AF_UNIX};
    aPath.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const timeval limit{.tv_sec = 60};
    setsockopt(FSocket.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }

  // Empty when there is none.
  std::string Next(int aFlags = 0) {
    std::string report(1000, '\0');
    report.resize(std::max<ssize_t>(recv(FSocket.Get(), report.data(), report.size(), aFlags), 0));
    return report;
  }

 private:
  TDescriptor FSocket;
};

class RunningService : public Test {
 protected:
  RunningService() { FCommand.FEnvironment["NOTIFY_SOCKET"] = FFolder / "notify"; }

  bool IsLocked() {
    return flock(TFile(FFolder / "Ostrel Dravik Server", O_RDONLY).Descriptor(), LOCK_EX | LOCK_NB) != 0;
  }

  TServerFolder FFolder{"LogLevel=3"};
  TNotifySocket FSystemd{FFolder / "notify"};
  TCommand FCommand = FFolder.Command("qxservice");
};

TEST_F(RunningService, StopsItsQueriesAndLeavesNothingBehind) {
  const TRunningBank bank;
  bank.Register(FFolder.Path());
  AddEndlessQuery(bank);
  TChildProcess service(FCommand);
  ASSERT_THAT(FSystemd.Next(), StartsWith("READY=1")) << service.Output();
  EXPECT_TRUE(IsLocked());
  EXPECT_THAT(RunCommand(FCommand),
              FieldsAre(1, HasSubstr("An instance of the service is already running.")));

  TApiSession session(FFolder.ClientSettings());
  EXPECT_TRUE(std::filesystem::exists(session.Await(session.Execute("select _ID from F_SECTOR")).FFileName));
  session.Execute(kEndlessQuery);
  EXPECT_EQ(session.Api().GetJobStatus(session.Id(), session.Execute(kEndlessQuery)).FStatus,
            TJobStatusAnswer::kRunning);

  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(std::chrono::seconds(20)), 0);
  EXPECT_EQ(FSystemd.Next(), "STOPPING=1");
  EXPECT_EQ(service.Output(), "");
  EXPECT_FALSE(IsLocked());
  EXPECT_THAT(FileNames(FFolder.TempDir()), IsEmpty());
  const std::string log = ReadFile(FFolder.LogDir() / "qxservice.log");
  EXPECT_THAT(log, HasSubstr("Temp=" + FFolder.TempDir().string()));
  EXPECT_THAT(Split(log, '\n'), Contains(EndsWith("Job stopped. Reason: Service stopped.")).Times(3));
  EXPECT_THAT(log, Not(HasSubstr(kGaveUp)));
}

TEST_F(RunningService, DoesNotWaitOutACallToABusyBackEnd) {
  const TRunningBank bank;
  bank.Register(FFolder.Path());
  AddEndlessQuery(bank);
  TChildProcess service(FCommand);
  ASSERT_THAT(FSystemd.Next(), StartsWith("READY=1")) << service.Output();
  TRestClient client(FFolder.AdminSettings());
  const auto admin = DefineAdminService(client);

  // One result that was handed out, one that was not, and one that is being written.
  TApiSession session(FFolder.ClientSettings());
  session.Await(session.Execute("select _ID from F_SECTOR"));
  session.Execute("select _ID from F_SECTOR");
  ASSERT_TRUE(WaitUntil([&] { return admin->RetrieveActivity().at(0).FStatus == "Finished"; }));
  session.Execute(kEndlessQuery);
  // The job makes its file on its own thread, once it knows its columns.
  EXPECT_TRUE(WaitUntil([&] { return FileNames(FFolder.TempDir()).size() == 3; }));

  // A host that answers its version checks and is slow to make its table list: a call may wait on it for
  // minutes.
  TScriptedPeer busyHost([](const std::string&) { return TAnswer::Stall(); });
  busyHost.On("version", TAnswer::Data(ToHex(Md5(ReadFile(BuiltJar())))));
  busyHost.On("getsysinfo", TAnswer::Data(R"({"IDM":"|","FM":"^","VM":"]","SM":"~","OS":"UNIX"})"));
  admin->DataSourceUpdate({.FName = "BUSY", .FDSType = "TAFC", .FHost = busyHost.Host()});
  auto stuck = std::async(std::launch::async,
                          [&] { return ErrorOf([&] { session.Api().Connect("alias=BUSY;ver=3"); }); });
  ASSERT_TRUE(WaitUntil([&] { return !busyHost.Requests("gettablelist").empty(); }));

  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(), 0);
  EXPECT_THAT(stuck.get(), StartsWith("ERestError"));
  EXPECT_FALSE(IsLocked());
  EXPECT_THAT(FileNames(FFolder.TempDir()), IsEmpty());
  EXPECT_THAT(ReadFile(FFolder.LogDir() / "qxservice.log"), HasSubstr(kGaveUp));
}

TEST_F(RunningService, NeverReportsReadyWhenItCannotServe) {
  FFolder.Write("config.ini", "LogDir=logs");
  EXPECT_THAT(RunCommand(FCommand), FieldsAre(1, HasSubstr("\"Port\" is not set")));
  EXPECT_EQ(FSystemd.Next(MSG_DONTWAIT), "");
}

}  // namespace
}  // namespace dravik::test
