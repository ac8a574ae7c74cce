#include <fcntl.h>
#include <gmock/gmock.h>

#include <future>
#include <thread>

#include "platform/socket.h"
#include "protocol/http/rest_client.h"
#include "protocol/services/odbc_api.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// The client against a peer that answers as each test tells it to.
class Client : public testing::Test {
 protected:
  // "Class: message" of aCall, whose request is answered with aAnswer.
  std::string ErrorWith(const std::string& aAnswer, const std::function<void()>& aCall) {
    const std::jthread peer([&] {
      TSocket socket = FListener.Accept({}).value();
      socket.Write(aAnswer, 30s);
      socket.Finish(30s);
    });
    return ErrorOf(aCall);
  }

  static std::string Answer(int aStatus, std::string_view aBody) {
    return fmt::format("HTTP/1.1 {} X\r\nContent-Length: {}\r\n\r\n{}", aStatus, aBody.size(), aBody);
  }

  const int FPort = FreePort();
  TListener FListener{FPort};
  TRestClient FClient{{"localhost", std::to_string(FPort)}};
  TTempFolder FFolder;
  TFile FTarget{FFolder / "target", O_WRONLY | O_CREAT};
};

TEST_F(Client, OnlyAWholeDownloadSucceeds) {
  const auto download = [&] { FClient.GetFile("/a b/c&d.tmp", FTarget); };
  EXPECT_EQ(ErrorWith(Answer(404, "gone"), download), "ERestError: Cannot get result file from server: gone");
  EXPECT_EQ(ErrorWith(Answer(200, "rows"), download), "no error");
  EXPECT_EQ(ReadFile(FTarget.Path()), "rows");
  EXPECT_TRUE(FClient.IsLoopback());

  for (const char* cut :
       {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nrows", "HTTP/1.1 200 OK\r\n\r\nrows", ""}) {
    EXPECT_THAT(ErrorWith(cut, download), HasSubstr("is incomplete")) << cut;
  }
  TFile full("/dev/full", O_WRONLY);
  EXPECT_THAT(ErrorWith(Answer(200, "rows"), [&] { FClient.GetFile("x", full); }),
              HasSubstr("No space left"));
}

TEST_F(Client, RefusesAPeerThatIsNotOurService) {
  const std::map<std::string, std::string> cases{
      {Answer(200, R"({"result":{"Result":"another"}})"), "contract of OdbcApi2 differs"},
      {Answer(200, R"({"result":{"Result":1}})"), "cannot be read"},
      {Answer(200, "<html>"), "cannot be read"},
      {Answer(502, "<html>"), "HTTP status 502"},
      {Answer(500, R"({"errorCode":500,"errorText":"Broken."})"), "ERestError: Broken."},
  };
  for (const auto& [answer, error] : cases) {
    EXPECT_THAT(ErrorWith(answer, [&] { DefineOdbcApi(FClient); }), HasSubstr(error));
  }
}

TEST_F(Client, GivesUpOnASilentOrAbsentPeer) {
  auto waiting = std::async(std::launch::async, [&] { return ErrorOf([&] { FClient.Post("x", "[]"); }); });
  const std::optional<TSocket> silent = FListener.Accept({});
  FClient.Abort();
  EXPECT_EQ(waiting.get(), "ERestError: Operation aborted");

  TRestClient impatient({.FHost = "127.0.0.1", .FPort = std::to_string(FPort), .FReceiveTimeout = 20ms});
  EXPECT_THAT(ErrorOf([&] { impatient.Post("x", "[]"); }), HasSubstr("timed out"));
  TRestClient lost({"127.0.0.1", std::to_string(FreePort())});
  EXPECT_THAT(ErrorOf([&] { lost.Post("x", "[]"); }), HasSubstr("ERestError: Cannot connect to 127.0.0.1:"));
  EXPECT_THAT(ErrorOf([] { TRestClient({"host", ""}); }), HasSubstr("is not a port number"));
}

}  // namespace
}  // namespace dravik::test
