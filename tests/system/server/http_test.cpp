#include <gmock/gmock.h>

#include <thread>

#include "platform/socket.h"
#include "platform/thread.h"
#include "protocol/services/odbc_api.h"
#include "tests/support/error_of.h"
#include "tests/support/server/server_process.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;
using namespace testing;

std::string Post(std::string_view aName, std::string_view aBody, std::string_view aHeaders = "") {
  return fmt::format("POST /root/{} HTTP/1.1\r\n{}Content-Length: {}\r\n\r\n{}", aName, aHeaders,
                     aBody.size(), aBody);
}

class Http : public Test {
 protected:
  Http() { FServer.Start(); }

  TSocket Connect() { return TSocket::Connect("127.0.0.1", FServer.Port(), 30s); }

  std::string AnswerTo(std::string_view aRequest) {
    TSocket socket = Connect();
    socket.Write(aRequest, 60s);
    std::string answer;
    char byte = 0;
    while (socket.Read(&byte, 1, {}, 60s) == 1) answer += byte;
    return answer;
  }

  TServerProcess FServer;
};

TEST_F(Http, RefusesWhatIsNotACallWithAnErrorBody) {
  constexpr std::size_t kMB = 1 << 20;
  const std::vector<std::pair<std::string, int>> cases{
      {Post("OdbcApi.Connect", R"(["ver=3")"), 400},
      {Post("OdbcApi.Connect", R"({"aUrl":"ver=3"})"), 400},
      {Post("OdbcApi.Connect", R"(["ver=3","more"])"), 400},
      {Post("OdbcApi.Connect", "[3]"), 400},
      {Post("OdbcApi.Connect", "[\"\xFF\"]"), 400},
      {Post("OdbcApi.Connect", std::string(kMB, '[')), 400},
      {Post("OdbcApi.Disconnect", R"(["1"])"), 400},
      {Post("OdbcApi.Disconnect", "[1.5]"), 400},
      {Post("OdbcApi.Disconnect", "[4294967297]"), 400},
      {Post("OdbcApi.GetAliasList", "[1]"), 500},
      {Post("OdbcApi2.Disconnect", "[9223372036854775808]"), 400},
      {Post("OdbcApi2.Disconnect", "[1e3]"), 400},
      {Post("OdbcApi2.GetAliasList", "[9223372036854775807]"), 500},
      {Post("OdbcApi2.GetAliasList", "[-9223372036854775808]"), 500},
      {Post("OdbcApi.Nope", "[]"), 404},
      {Post("Nope.Connect", "[]"), 404},
      {Post("DrvAdminService.GetDataSourceList", "[]"), 401},
      {Post("OdbcApi.Connect", std::string(16 * kMB + 1, ' ')), 413},
      {"POST /root/OdbcApi.Connect HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\n" +
           std::string(16 * kMB + 1, ' ') + "\r\n0\r\n\r\n",
       413},
      {"GET /root/OdbcApi.Connect HTTP/1.1\r\n\r\n", 405},
      {"PUT /root/OdbcApi.Connect HTTP/1.1\r\n\r\n", 405},
      {"GET /root/GetFile HTTP/1.1\r\n\r\n", 404},
      {"GET / HTTP/1.1\r\nX: " + std::string(100'000, 'x') + "\r\n\r\n", 400},
      {"nonsense\r\n\r\n", 400},
  };
  for (const auto& [request, status] : cases) {
    EXPECT_THAT(
        AnswerTo(request),
        AllOf(StartsWith(fmt::format("HTTP/1.1 {} ", status)), HasSubstr("Access-Control-Allow-Origin: *"),
              HasSubstr(fmt::format("\r\n\r\n{{\"errorCode\":{},\"errorText\":\"", status))))
        << request.substr(0, 100);
  }

  // Curl's default type does not make a long body a form.
  EXPECT_THAT(AnswerTo(Post("OdbcApi.Connect", "[\"ver=3\"" + std::string(kMB, ' ') + "]",
                            "Content-Type: application/x-www-form-urlencoded\r\n")),
              ContainsRegex(R"("SessionId":[1-9][0-9]*,)"));
  EXPECT_THAT(
      AnswerTo("GET /root/GetJobFile HTTP/1.1\r\n\r\n"),
      AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("Access-Control-Allow-Origin: *"), EndsWith("\r\n\r\n")));
}

TEST_F(Http, IdleAndTricklingClientsDoNotKeepOthersOut) {
  // Served in turn, the tricklers alone would take seven times five seconds, if they ever ran out.
  std::vector<TSocket> idle;
  std::vector<TSocket> trickling;
  for (int count = 0; count < 7 * 32; ++count) {
    idle.push_back(Connect());
    trickling.emplace_back(Connect()).Write("POST /root/OdbcApi.Connect HTTP/1.1\r\nX: ", 30s);
  }
  const std::jthread trickler([&](const std::stop_token& stop) {
    while (SleepUnlessStopped(stop, 500ms)) {
      for (TSocket& socket : trickling) ErrorOf([&] { socket.Write("x", 0s); });
    }
  });

  TRestSettings settings = FServer.ClientSettings();
  settings.FReceiveTimeout = 30s;
  TRestClient client(settings);
  EXPECT_GT(DefineOdbcApi(client)->Connect("ver=3").FSessionId, 0);
}

}  // namespace
}  // namespace dravik::test
