// The provider against a peer that is not our component: other hosts' habits, and every way to fail.
#include "tests/support/bank/scripted_peer.h"

#include <gmock/gmock.h>

#include "platform/ascii.h"
#include "platform/cipher.h"
#include "server/foundation/string_utils.h"
#include "tests/support/bank/bank_engine.h"
#include "tests/support/captured_log.h"
#include "tests/support/error_of.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kQuery = "select _ID, NAME from F_T";
const TRows kRows = {{"1", "aýb"}, {"2", "&END&"}, {"3", "c"}};

// A host with the one table F.T. Its texts are written with "|", "^" and "]" for item, field and value marks.
class TScriptedHost : public testing::Test {
 protected:
  TScriptedHost() {
    Script(R"({"IDM":"|","FM":"^","VM":"]","SM":"~","OS":"UNIX"})", {"\xFF", "\xFE", "\xFD", "\xFC"}, "\n");
  }

  void Script(std::string_view aSysInfo, const std::vector<std::string>& aMarks,
              const std::string& aLineEnd) {
    const auto data = [=](std::string_view aText) {
      std::string text = ReplaceAll(aText, "\n", aLineEnd);
      for (std::size_t mark = 0; mark < aMarks.size(); ++mark)
        text = ReplaceAll(text, std::string(1, "|^]~"[mark]), aMarks[mark]);
      return TAnswer::Data(text);
    };
    FPeer.On("version", TAnswer::Data(ToHex(Md5(ReadFile(BuiltJar())))));
    FPeer.On("getsysinfo", data(aSysInfo));
    FPeer.On("gettablelist", data("F.T\nF.COMPANY"));
    FPeer.On("select", data("GB1|Bank^^BNK"));
    FPeer.On("getrecord", [=](const std::string& request) {
      if (ContainsText(request, "F.SPF")) return data("20240101^Site");
      return data(ContainsText(request, "F.STANDARD.SELECTION") ? "@ID]NAME]SUM^D]D]D^0]1]2" : "");
    });
    // The later batch is named first: its running number decides the order of the rows.
    FPeer.On("PREPARE", data("b#1001#x\na"));
    FPeer.On("READ.BATCH", [=](const std::string& request) {
      return data(ContainsText(request, "b#") ? "3|c" : "1|a]b\n2|&END&");
    });
    FPeer.On("AGG", data("7^8"));
    FPeer.On("finish", TAnswer::Data(""));
    FEngine.Engine().ProviderContext().DropCache("BANK");
  }

  std::string ConnectError() {
    return ErrorOf([&] { FEngine.Engine().ProviderList().Get("BANK"); });
  }

  TScriptedPeer FPeer{[](const std::string&) { return TAnswer::Data(""); }};
  TBankEngine FEngine{FPeer.Host()};
};

TEST_F(TScriptedHost, SendsEachRequestWithItsMembersInOrder) {
  FEngine.AddAlias(TAlias(FEngine.Alias()).AddParam("exec", "run").AddParam("Compression", "0"));
  FEngine.Rows("select top 5 NAME, EVAL(SUM*2) from F_T where NAME = 'é\"' order by SUM desc");
  EXPECT_EQ(FEngine.Rows("select count(*), sum(SUM) from F_T where 1 = 0"), (TRows{{"7", "8.0"}}));

  EXPECT_EQ(FPeer.Requests().front(), R"({"Command":"version","exec":"run","Compress":0})"
                                      "\r\n");
  EXPECT_THAT(
      FPeer.Requests("PREPARE"),
      testing::ElementsAre(
          R"({"Command":"PREPARE","exec":"run","Compress":0,"JobId":1,"Table":"F.T","MaxRows":5,"Where":"NAME = 'é\"'",)"
          R"("OrderBy":"BY-DSND SUM","UDF":"","SP":"","Link":"","Eval":"SUM*2","Company":"BNK"})"
          "\r\n"));
  EXPECT_THAT(
      FPeer.Requests("READ.BATCH"),
      testing::Contains(
          R"({"Command":"READ.BATCH","Table":"F.T","Id":"b#1001#x","exec":"run","Compress":0,"JobId":1})"
          "\r\n"));
  EXPECT_THAT(
      FPeer.Requests("AGG"),
      testing::ElementsAre(
          R"({"Command":"AGG","AggFields":"C0,S2","exec":"run","Compress":0,"JobId":2,"Table":"F.T","MaxRows":-1,"Where":"",)"
          R"("OrderBy":"","UDF":"","SP":"","Link":"","Eval":"","Company":"BNK"})"
          "\r\n"));
  EXPECT_EQ(FPeer.Requests().back(), R"({"Command":"finish","exec":"run","Compress":0,"JobId":2})"
                                     "\r\n");
  EXPECT_EQ(FPeer.Requests("getsysinfo").size(), 1U);
  EXPECT_EQ(FPeer.Requests("gettablelist").size(), 1U);
}

TEST_F(TScriptedHost, AsksForNoRecordWhereNoneCanMeetTheCondition) {
  for (const char* where : {"1=0", "(1 = 0)", "NAME = 'x' and not 0 = 0"}) {
    FEngine.Rows(fmt::format("select NAME from F_T where {}", where));
    EXPECT_THAT(FPeer.Requests("PREPARE").back(), testing::HasSubstr(R"("MaxRows":-1,"Where":"",)")) << where;
  }
  FEngine.Rows("select NAME from F_T where 1 = 0 or NAME = 'x'");
  EXPECT_THAT(FPeer.Requests("PREPARE").back(), testing::HasSubstr(R"("Where":"1 = 0 OR NAME = 'x'",)"));
}

TEST_F(TScriptedHost, ReadsTheMarksAndLineEndsOfOtherHosts) {
  EXPECT_EQ(FEngine.Rows(kQuery), kRows);
  Script(R"({"IDM":"\u00ff","FM":"\u00fe","VM":"\u00fd","SM":"\u00fc","OS":"WINNT"})", {"ÿ", "þ", "ý", "ü"},
         "\r\n");
  EXPECT_EQ(FEngine.Rows(kQuery), kRows);
  Script(R"({"IDM":"|","FM":"^","VM":"]","SM":"~","OS":"UNIX"})", {"<i>", "\xFE\xFE", "\uF8FD", "\xF0"},
         "\n");
  EXPECT_EQ(FEngine.Rows(kQuery), kRows);
}

TEST_F(TScriptedHost, TakesAnEmptyReplyForNoLines) {
  FPeer.On("READ.BATCH", TAnswer::Data(""));
  EXPECT_EQ(FEngine.Rows(kQuery), TRows{});
  FPeer.On("PREPARE", TAnswer::Data(""));
  EXPECT_EQ(FEngine.Rows(kQuery), TRows{});
  EXPECT_EQ(FPeer.Requests("READ.BATCH").size(), 2U);
}

TEST_F(TScriptedHost, FailsTheJobOnEveryBadReply) {
  const std::string whole = Framed(
      "&START&\n1\xFF"
      "a\n2\xFF"
      "b\n&END&");
  std::string garbled = Framed(std::string(300, 'a'), true);
  garbled[11] = '\x7F';
  const std::pair<TAnswer, const char*> cases[] = {
      {{""}, "closed the connection or died during the request"},
      {{whole.substr(0, whole.size() - 9)}, "The connection closed after"},
      {TAnswer::Stall("\xFF\xFF\xFF\xFE\0"s), "a length of -2 bytes"},
      {TAnswer::Stall("HTTP/1.1 400 Bad Request"), "announces a length"},
      {{garbled}, "does not decompress"},
      {TAnswer::Data("&ERROR& No such list"), "No such list"},
      {TAnswer::Data("&FAIL&\n ** Error [ 202 ] **\nRecord is not on file."),
       "** Error [ 202 ] **\nRecord is not on file."},
  };
  std::size_t jobs = 0;
  for (const std::string command : {"READ.BATCH", "PREPARE", "AGG"}) {
    for (const auto& [answer, reason] : cases) {
      FPeer.On(command, answer);
      const TQueryResult result = FEngine.Run(command == "AGG" ? "select count(*) from F_T" : kQuery);
      EXPECT_EQ(result.FStatus, jsCanceled) << command << ": " << reason;
      EXPECT_THAT(result.FReason, HasSubstr(reason)) << command;
      EXPECT_FALSE(result.FHasFile);
      EXPECT_EQ(FPeer.Requests("finish").size(), ++jobs);
    }
  }
}

TEST_F(TScriptedHost, FailsTheJobOnLinesThatAreNotWhatWasAskedFor) {
  FPeer.On("READ.BATCH", TAnswer::Data("1\xFFhalf a\nrecord"));
  EXPECT_EQ(FEngine.Run(kQuery).FReason, "EAssertionFailed: Invalid response");
  for (const char* lines : {"", "1\n2"}) {
    FPeer.On("AGG", TAnswer::Data(lines));
    EXPECT_EQ(FEngine.Run("select count(*) from F_T").FReason, "EAssertionFailed: Invalid response");
  }
}

TEST_F(TScriptedHost, ACancelEndsAStalledJobAndStillFinishesItsSelection) {
  std::size_t jobs = 0;
  for (const std::string command : {"READ.BATCH", "PREPARE", "AGG"}) {
    FPeer.On(command, TAnswer::Stall(Framed("the rest never comes").substr(0, 9)));
    const std::size_t earlier = FPeer.Requests(command).size();
    const auto job = FEngine.CreateJob(command == "AGG" ? "select count(*) from F_T" : kQuery);
    job->Start();
    ASSERT_TRUE(WaitUntil([&] { return FPeer.Requests(command).size() > earlier; }));
    EXPECT_EQ(FEngine.Finish(job->Cancel("Enough.")).FReason, "Enough.");
    EXPECT_EQ(FPeer.Requests("finish").size(), ++jobs);
  }
}

TEST_F(TScriptedHost, AFailedFinishCostsNoResult) {
  for (const TAnswer& answer : {TAnswer{}, TAnswer::Data("&ERROR& x"), TAnswer::Stall()}) {
    FPeer.On("finish", answer);
    EXPECT_EQ(FEngine.Rows(kQuery), kRows);
  }
}

// Nobody can cancel what a service call asks, so a component that says nothing is given up after a short
// bound, named in the error. One that still answers "version" is working on a long reply, and may take until
// the catalogue limit.
TEST_F(TScriptedHost, ACallerWaitsOnASilentComponentOnlyBriefly) {
  auto elapsed = [start = std::chrono::steady_clock::now()]() mutable {
    const auto now = std::chrono::steady_clock::now();
    return now - std::exchange(start, now);
  };
  const THostTimeLimits limits{.FCatalogue = 2s, .FAnswer = 1s};
  const std::string silent = fmt::format("coreclient.jar on {} did not answer within 1 s.", FPeer.Host());
  const auto connectError = [&] {
    return ErrorOf([&] { TBankEngine(FPeer.Host(), limits).CreateJob(kQuery); });
  };

  FPeer.On("gettablelist", TAnswer::Stall());
  const std::size_t earlier = FPeer.Requests("version").size();
  elapsed();
  EXPECT_THAT(connectError(), HasSubstr("answers, but has not finished its reply within 2 s."));
  EXPECT_GE(elapsed(), limits.FCatalogue);
  EXPECT_GE(FPeer.Requests("version").size(), earlier + 4);

  // Silent from the first request on, and silent once it has answered the handshake.
  const std::string version = ToHex(Md5(ReadFile(BuiltJar())));
  for (const int answered : {0, 1}) {
    FPeer.On("version", [version, left = std::make_shared<int>(answered)](const std::string&) {
      return (*left)-- > 0 ? TAnswer::Data(version) : TAnswer::Stall();
    });
    EXPECT_EQ(connectError(), "EComponentSilent: " + silent) << answered;
    EXPECT_LT(elapsed(), limits.FCatalogue) << answered;
  }
  // A component that said nothing is not asked again after the pool is cleared.
  EXPECT_EQ(FPeer.Requests("gettablelist").size(), 3U);
}

// A job gives a silent handshake its own, longer bound, and then names the component and the bound too.
TEST_F(TScriptedHost, AJobNamesTheSilentComponentAndItsBound) {
  FPeer.On("version", TAnswer::Stall());
  TBankEngine engine(FPeer.Host(), {.FHandshake = 1s});
  EXPECT_EQ(engine.Finish(*engine.StartJob(kQuery)).FReason,
            fmt::format("EComponentSilent: coreclient.jar on {} did not answer within 1 s.", FPeer.Host()));
}

// Started as the client service starts them, jobs connect their providers on their own threads: a cancel
// reaches the one that waits for the host and the one that waits for it.
TEST_F(TScriptedHost, ACancelReachesJobsWhoseProvidersStillConnect) {
  for (const char* command : {"version", "gettablelist"}) {
    FEngine.Engine().ProviderContext().DropCache("BANK");
    FPeer.On(command, TAnswer::Stall());
    const std::size_t earlier = FPeer.Requests(command).size();
    const auto asking = FEngine.StartJob(kQuery);
    const auto waiting = FEngine.StartJob(kQuery);
    ASSERT_TRUE(WaitUntil([&] { return FPeer.Requests(command).size() > earlier; }));
    const auto start = std::chrono::steady_clock::now();
    for (const auto& job : {waiting, asking}) {
      job->Cancel("User cancel.").WaitFor();
      EXPECT_EQ(FEngine.Finish(*job).FReason, "User cancel.") << command;
    }
    // Far below the half minute that the handshake may last.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << command;
    Script(R"({"IDM":"|","FM":"^","VM":"]","SM":"~","OS":"UNIX"})", {"\xFF", "\xFE", "\xFD", "\xFC"}, "\n");
  }
  EXPECT_EQ(FEngine.Rows(kQuery), kRows);
}

TEST_F(TScriptedHost, RetriesTheTableListOnceAfterClearingThePool) {
  FPeer.On("gettablelist", TAnswer::Data("&ERROR& stuck"));
  EXPECT_EQ(ConnectError(), "EjBaseException: stuck");
  EXPECT_EQ(FPeer.Requests("gettablelist").size(), 2U);

  FPeer.On("clearpool", [this](const std::string&) {
    FPeer.On("gettablelist", TAnswer::Data("F.T"));
    return TAnswer::Data("");
  });
  EXPECT_EQ(FEngine.Rows(kQuery), kRows);
}

TEST_F(TScriptedHost, DoesNotKeepBadHostInformation) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"IDM\":", "Assertion failure"},
      {R"({"IDM":"a","FM":"b","VM":"","SM":"d"})", "Assertion failure"},
      {R"({"IDM":"a","FM":"a","VM":"c","SM":"d"})", "IDM shall be different from FM"},
      {R"({"IDM":"a","FM":"b","VM":"b","SM":"d"})", "FM shall be different from VM"},
      {R"({"IDM":"a","FM":"b","VM":"c","SM":"c"})", "VM shall be different from SM"},
  };
  for (const auto& [reply, message] : cases) {
    FPeer.On("getsysinfo", TAnswer::Data(reply));
    EXPECT_EQ(ConnectError(), "EAssertionFailed: "s + message);
  }
}

// A registry that holds the component, and whose restart changes nothing.
struct TIdleClients : TDirectClients {
  bool IsStarted(const TParamList& aParams) override {
    FParams = aParams;
    return true;
  }
  TParamList FParams;
};

TEST_F(TScriptedHost, ReportsAnUpdateThatDidNotTake) {
  const std::string jar = ReadFile(BuiltJar());
  FPeer.On("version", TAnswer::Data(LowerCase(ToHex(Md5(jar)))));
  FPeer.On("update", TAnswer::Data("12"));
  EXPECT_EQ(
      ConnectError(),
      "EClientUpdateFailed: Failed to update coreclient.jar. Copy it manually to T24 your environment.");

  FPeer.On("update", TAnswer::Data(std::to_string(jar.size())));
  TIdleClients clients;
  TProviderList providers(FEngine.Engine().AliasList(), FEngine.Engine().ProviderContext());
  RegisterJbaseProvider(providers, clients);
  FEngine.AddAlias(TAlias(FEngine.Alias())
                       .SetUser("t24")
                       .SetPassword("pw")
                       .AddParam("jshell_key", "$")
                       .AddParam("LOG", "0"));
  EXPECT_EQ(
      ErrorOf([&] { providers.Get("BANK"); }),
      "EClientUpdateFailed: Failed to update coreclient.jar. Copy it manually to your T24 environment.");

  const std::pair<const char*, std::string> params[] = {{"host", "127.0.0.1"},
                                                        {"port", std::to_string(FPeer.Port())},
                                                        {"user", "t24"},
                                                        {"password", "pw"},
                                                        {"jshell_key", "$"},
                                                        {"log", "0"},
                                                        {"pswd_prompt", "password:"},
                                                        {"#%", "N"}};
  for (const auto& [name, value] : params) EXPECT_EQ(clients.FParams.Get(name), value) << name;
}

TEST_F(TScriptedHost, LogsRequestsWithoutThePassword) {
  FEngine.AddAlias(TAlias(FEngine.Alias()).SetPassword("se\"cret").AddParam("exec", "login -p se\"cret"));
  const TCapturedLog log(llDebug);
  FEngine.Rows(kQuery);
  EXPECT_THAT(log.Text(), HasSubstr(R"(Request: {"Command":"version","exec":"login -p ***","Compress":1})"));
  EXPECT_THAT(log.Text(), Not(HasSubstr("cret")));
}

}  // namespace
}  // namespace dravik::test
