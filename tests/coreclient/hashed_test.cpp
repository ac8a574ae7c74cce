// Hashed files, through a stand-in for the host's runtime.
#include <csignal>
#include <future>
#include <set>

#include "tests/coreclient/account.h"
#include "tests/support/places.h"
#include "tests/support/wait.h"

namespace dravik::test {
namespace {

using testing::HasSubstr;

class THashedFiles : public TAccountTest {
 protected:
  THashedFiles() {
    AddHashed("F.T", {{"a", "1^O'Brien"}, {"b/c", "2^é]x"}, {"d", "3"}});
    for (const char* name : {"F.HANGS", "F.DIES", "F.COMPLAINS", "F.X;reboot"}) AddHashed(name, {});
    FFolder.Write("runtime.log", "");
    copy_file(SourceFolder() / "tests/support/bank/runtime_stand_in.py", FFolder / "runtime.py");
    Start({.FSettings = {"runtime=/usr/bin/python3 runtime.py", "runtime.sessions=2", "subroutines=SUB"}});
  }

  void AddHashed(const std::string& aName, const TMembers& aRecords) {
    std::string lines;
    for (const auto& [id, content] : aRecords) lines += ToHex(id) + ' ' + ToHex(Marked(content)) + '\n';
    FFolder.Write("hashed/" + aName, lines);
    FFolder.Write("VOC/" + aName, "F\nhashed/" + aName + "\n");
  }

  std::string RuntimeLog() const { return ReadFile(FFolder / "runtime.log"); }

  std::set<int> Sessions() const {
    std::set<int> ids;
    const std::string log = RuntimeLog();
    for (const std::string_view line : SplitLines(log, "\n"))
      ids.insert(TextToIntDef(ExtractWordAt(line, 1, " "), 0));
    return ids;
  }
};

TEST_F(THashedFiles, LeavesSelectingEvaluatingAndCallingToTheHost) {
  EXPECT_EQ(Select({{"Where", "I > -1 AND NOT (P ='x' 2 OR L LIKE 'a...') OR EVAL'LEN(A):''x''' <> B"},
                    {"OrderBy", "BY-DSND A BY U"},
                    {"MaxRows", "2"},
                    {"UDF", "SUB_$_#1_$_k"},
                    {"Eval", "field(local_ref,'.',1)"},
                    {"Company", "BNK"}}),
            "d|3|BNK:3+k^host:d\nb/c|2^é]x|BNK:2+k^host:b/c");
  EXPECT_THAT(RuntimeLog(),
              HasSubstr("SELECT F.T WITH ((I GT '-1' AND NOT ((B EQ 'x' '2' OR L LIKE 'a...'))) OR "
                        "EVAL 'LEN( A ) : \"x\"' NE B) BY-DSND A BY U BY @ID\n"));
  EXPECT_THAT(RuntimeLog(), HasSubstr("EVALUATE F.T FIELD( LOCAL.REF , \".\" , 1 )\n"));

  EXPECT_EQ(Ask("AGG", {{"AggFields", "C0,S1,C2"}}), "AGG|3^6^2");
  EXPECT_EQ(Ask("getrecord", {{"Id", "a"}}), "1^O'Brien");
  EXPECT_EQ(Ask("getrecord", {{"Id", "z"}}), "");
  EXPECT_EQ(Sessions().size(), 1U);

  AddHashed("F.T", {{"two", "first\nsecond"}});
  EXPECT_THAT(Select(), HasSubstr("Record \"two\": it holds a line break"));
}

TEST_F(THashedFiles, FindsThemThroughAHashedVoc) {
  remove_all(FFolder / "VOC");
  FFolder.Write("hashed/VOC", ToHex("F.T") + ' ' + ToHex(Marked("F^hashed/F.T")) + '\n');
  EXPECT_EQ(Ask("gettablelist"), "F.T");
  EXPECT_EQ(Ask("select"), "a|1^O'Brien\nb/c|2^é]x\nd|3");
}

TEST_F(THashedFiles, PassesNothingOnThatTheHostCouldTakeForMore) {
  EXPECT_EQ(Select({{"Where", "B = 'O''Brien'"}}), "a|1^O'Brien");
  for (const char* where :
       {"B = '$(reboot)'", "B = '[x]'", "B LIKE '1N...'", "B LIKE 'x.':'...'", "B = 'x...'", "'q' = B"}) {
    EXPECT_EQ(Select({{"Where", where}}), "") << where;
  }
  EXPECT_THAT(Select({{"Where", "EVAL'SUBR(\"X\")' = 1"}}), HasSubstr("\"SUBR\" is not supported"));
  EXPECT_THAT(Select({{"Eval", "A;B"}}), HasSubstr("\";\" is not supported"));
  EXPECT_THAT(Select({{"OrderBy", "BY ICOMP"}}), HasSubstr("Field \"ICOMP\" not found."));
  EXPECT_THAT(Select({{"UDF", "OTHER.SUB"}}), HasSubstr("not found"));
  EXPECT_THAT(Select({{"Table", "F.X;reboot"}}), HasSubstr("cannot be passed to the host"));
  EXPECT_THAT(RuntimeLog(), testing::Not(testing::ContainsRegex("WITH|EVALUATE|CALL|ICOMP|reboot")));
}

TEST_F(THashedFiles, ReportsAFailingRuntimeAndGoesOnWithAnother) {
  EXPECT_EQ(Select({{"Table", "F.COMPLAINS"}}), "!** Error [ 201 ] **\nUnable to open file");
  EXPECT_THAT(Select({{"Table", "F.DIES"}}), HasSubstr("ended in the middle of a request"));
  EXPECT_EQ(Ask("getrecord", {{"Id", "d"}}), "3");

  Start({.FSettings = {"runtime=./missing"}});
  EXPECT_THAT(Select(), HasSubstr("Hashed files need the program of the setting \"runtime\""));
}

TEST_F(THashedFiles, FinishAndClearPoolEndSessionsThatHang) {
  for (const char* command : {"finish", "clearpool"}) {
    FFolder.Write("runtime.log", "");
    auto hanging = std::async(std::launch::async, [&] {
      return Select({{"Table", "F.HANGS"}, {"JobId", command}});
    });
    ASSERT_TRUE(WaitUntil([&] { return RuntimeLog().find("F.HANGS") != std::string::npos; }));
    EXPECT_EQ(Ask("getrecord", {{"Id", "d"}}), "3");
    Ask(command, {{"JobId", command}});
    EXPECT_THAT(hanging.get(), testing::StartsWith("!"));
  }
  for (const int session : Sessions()) EXPECT_TRUE(WaitUntil([&] { return kill(session, 0) != 0; }));
}

}  // namespace
}  // namespace dravik::test
