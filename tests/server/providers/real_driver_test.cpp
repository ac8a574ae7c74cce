#include <gmock/gmock.h>

#include <future>

#include "platform/socket.h"
#include "platform/unicode.h"
#include "server/foundation/string_utils.h"
#include "server/providers/mssql/mssql_provider.h"
#include "tests/support/captured_log.h"
#include "tests/support/engine/test_engine.h"
#include "tests/support/error_of.h"
#include "tests/support/postgres/postgres.h"
#include "tests/support/wait.h"

// What lies below the stand-in databases: the way through the driver manager and a real driver.
namespace dravik::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

struct TLogin {
  std::string FUser;
  std::string FPassword;
  std::string FDatabase;
};

// As much of SQL Server's protocol (TDS 7) as it takes to be sent a login.
class TLoginListener {
 public:
  int Port() const { return FPort; }

  TLogin ReceiveLogin(const std::stop_token& aStop) {
    TSocket client = FListener.Accept(aStop).value();
    ReadPacket(client, aStop);
    // The answer to the pre-login has one option: encryption is not supported.
    client.Write("\x04\x01\x00\x0F\x00\x00\x01\x00"s + "\x01\x00\x06\x00\x01\xFF\x02"s, 30s);
    const std::string login = ReadPacket(client, aStop);
    return {TextAt(login, 40, false), TextAt(login, 44, true), TextAt(login, 68, false)};
  }

 private:
  static std::string Read(TSocket& aClient, std::size_t aSize, const std::stop_token& aStop) {
    std::string bytes(aSize, '\0');
    for (std::size_t done = 0; done < aSize;) {
      const std::size_t count = aClient.Read(bytes.data() + done, aSize - done, aStop);
      if (count == 0) throw Exception("The client hung up.");
      done += count;
    }
    return bytes;
  }

  static unsigned Byte(std::string_view aBytes, std::size_t aPlace) {
    return static_cast<unsigned char>(aBytes.at(aPlace));
  }

  static std::string ReadPacket(TSocket& aClient, const std::stop_token& aStop) {
    const std::string header = Read(aClient, 8, aStop);
    return Read(aClient, Byte(header, 2) * 256 + Byte(header, 3) - 8, aStop);
  }

  // At aPlace stand the offset and the length of a UTF-16 text.
  static std::string TextAt(std::string_view aLogin, std::size_t aPlace, bool aIsScrambled) {
    const auto word = [&](std::size_t place) { return Byte(aLogin, place) + 256 * Byte(aLogin, place + 1); };
    std::u16string text;
    for (unsigned place = 0; place < word(aPlace + 2); ++place) {
      const unsigned unit = word(word(aPlace) + 2 * place);
      const unsigned swapped = unit ^ 0xA5A5;
      text += static_cast<char16_t>(aIsScrambled ? (swapped & 0x0F0F) << 4 | (swapped & 0xF0F0) >> 4 : unit);
    }
    return UnicodeToUTF8(text);
  }

  const int FPort = FreePort();
  TListener FListener{FPort};
};

class FreeTdsTest : public testing::Test {
 protected:
  FreeTdsTest() { RegisterMSSQLProvider(FEngine.Engine().ProviderList(), FPool); }

  std::string ConnectionError(const std::string& aHost, std::string_view aUser, std::string_view aPassword) {
    FEngine.AddAlias(
        TAlias().SetName("BANK").SetAliasType("MSSQL").SetHost(aHost).SetUser(aUser).SetPassword(aPassword));
    return ErrorOf([&] { FEngine.Engine().ProviderList().Get("BANK"); });
  }

  TEventBus FBus;
  TConnectionPool FPool{FBus};
  TTestEngine FEngine;
  TCapturedLog FLog;
};

TEST_F(FreeTdsTest, TheLoginArrivesAsItWasWrittenAndIsNotLogged) {
  const TLogin logins[] = {{"reader", "s3cret", "T24PROD"},
                           {"Jürgen;UID=sa", "{s3cret;DATABASE=master; é€ ", "T24;PORT=1"},
                           {"reader", "s3cret{=}}", ""}};
  for (const TLogin& sent : logins) {
    TLoginListener listener;
    TLogin received;
    std::jthread server([&](const std::stop_token& stop) {
      EXPECT_EQ(ErrorOf([&] { received = listener.ReceiveLogin(stop); }), "no error");
    });
    const std::string host =
        fmt::format("127.0.0.1:{}{}", listener.Port(), sent.FDatabase.empty() ? "" : "/" + sent.FDatabase);
    EXPECT_THAT(ConnectionError(host, sent.FUser, sent.FPassword),
                AllOf(StartsWith("EDatabaseLinkError"), Not(HasSubstr("s3cret"))));
    server = {};
    EXPECT_EQ(received.FUser, sent.FUser);
    EXPECT_EQ(received.FPassword, sent.FPassword);
    EXPECT_EQ(received.FDatabase, sent.FDatabase);
  }
  EXPECT_THAT(FLog.Text(), AllOf(HasSubstr("Creating new connection."), Not(HasSubstr("s3cret"))));
}

TEST_F(FreeTdsTest, AValueThatCouldEndItsOwnBracesIsRefused) {
  EXPECT_THAT(ConnectionError("127.0.0.1/T24", "reader", "s3cret};DATABASE=master"),
              AllOf(HasSubstr("FreeTDS cannot take this PWD"), Not(HasSubstr("s3cret"))));
}

TEST_F(FreeTdsTest, AnUnreachableServerIsNamed) {
  const std::string server = fmt::format("127.0.0.1:{}", FreePort());
  EXPECT_THAT(
      ConnectionError(server + "/T24", "reader", "s3cret"),
      AllOf(HasSubstr("Cannot connect to SQL Server \"" + server + "\""), HasSubstr("Unable to connect")));
}

TOdbcAttributes AttributesOf(std::string_view aConnectionString) {
  TOdbcAttributes attributes;
  for (const std::string_view item : Split(aConnectionString, ';')) {
    const std::size_t sign = item.find('=');
    if (sign != item.npos)
      attributes.emplace_back(item.substr(0, sign), RemoveChars(item.substr(sign + 1), "{}"));
  }
  return attributes;
}

TEST(OdbcDatabaseTest, GivesBytesAndTextAndTellsALostLinkFromABadStatement) {
  const TPostgres postgres;
  const TOdbcAttributes login = AttributesOf(postgres.ConnectionString());
  const auto connection = ConnectThroughOdbc(login);
  connection->Execute(R"(create table t as select 'Ольга' id, '\x41fe0042'::bytea record)", {});
  EXPECT_THAT(ErrorOf([&] { connection->Query("select * from nowhere", {}, {}); }),
              AllOf(StartsWith("EDatabaseError"), HasSubstr("\"nowhere\" does not exist")));
  {
    const auto other = ConnectThroughOdbc(login);
    const auto rows = other->Query("select id, record from t where id = ?", {"Ольга"}, {});
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->Value(0), "Ольга");
    EXPECT_EQ(rows->Value(1), "A\xFE\0B"s);
    EXPECT_TRUE(rows->Columns()[1].FIsBinary);
    EXPECT_FALSE(rows->Next());
  }

  std::stop_source stop;
  auto sleeper = std::async(std::launch::async, [&] {
    return ErrorOf([&] { ConnectThroughOdbc(login)->Execute("select pg_sleep(600)", stop.get_token()); });
  });
  EXPECT_TRUE(WaitUntil([&] {
    return connection->Query("select 1 from pg_stat_activity where wait_event = 'PgSleep'", {}, {})->Next();
  }));
  stop.request_stop();
  EXPECT_EQ(sleeper.get(), "EDatabaseLinkError: Operation canceled");

  EXPECT_THAT(ErrorOf([&] { connection->Execute("select pg_terminate_backend(pg_backend_pid())", {}); }),
              StartsWith("EDatabaseLinkError"));
}

}  // namespace
}  // namespace dravik::test
