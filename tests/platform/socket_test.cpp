#include "platform/socket.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <sys/socket.h>

#include <thread>

#include "tests/support/error_of.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

class TSocketTest : public testing::Test {
 protected:
  void SetUp() override {
    const TDescriptor listener(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}};
    auto* name = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    ASSERT_TRUE(bind(listener.Get(), name, size) == 0 && listen(listener.Get(), 1) == 0 &&
                getsockname(listener.Get(), name, &size) == 0);
    FSocket = TSocket::Connect("localhost", ntohs(address.sin_port), 30s);
    FPeer = TDescriptor(accept(listener.Get(), nullptr, nullptr));
  }

  std::optional<TSocket> FSocket;
  TDescriptor FPeer;
  char FByte = 0;
};

TEST_F(TSocketTest, TellsSilenceFromDataAndFromTheEnd) {
  EXPECT_FALSE(FSocket->WaitForData(1ms));
  EXPECT_THAT(ErrorOf([&] { FSocket->Read(&FByte, 1, {}, 1ms); }), HasSubstr("timed out"));
  ASSERT_EQ(send(FPeer.Get(), "x", 1, 0), 1);
  FPeer = {};
  EXPECT_EQ(FSocket->Read(&FByte, 1), 1U);
  EXPECT_EQ(FSocket->Read(&FByte, 1), 0U);
  EXPECT_THROW(FSocket->Write(std::string(32 << 20, 'x'), 30s), ESocketError);
}

TEST_F(TSocketTest, AWriteThatNobodyTakesRunsOutOfTime) {
  EXPECT_THAT(ErrorOf([&] { FSocket->Write(std::string(64 << 20, 'x'), 20ms); }), HasSubstr("timed out"));
}

TEST_F(TSocketTest, AStopEndsAWaitingRead) {
  const std::jthread reader([&](const std::stop_token& stop) {
    FSocket->Write("x", 30s);
    EXPECT_THROW(FSocket->Read(&FByte, 1, stop), EAbort);
  });
  char byte = 0;
  EXPECT_EQ(recv(FPeer.Get(), &byte, 1, 0), 1);
}

TEST(Socket, NamesThePeerThatItCannotReach) {
  const int port = FreePort();
  EXPECT_EQ(ErrorOf([&] { TSocket::Connect("127.0.0.1", port, 30s); }),
            fmt::format("ESocketError: Cannot connect to 127.0.0.1:{}: Connection refused", port));
  EXPECT_THAT(ErrorOf([] { TSocket::Connect("127.0.0.1", 65536 + 22, 30s); }), HasSubstr("no such port"));
}

}  // namespace
}  // namespace dravik::test
