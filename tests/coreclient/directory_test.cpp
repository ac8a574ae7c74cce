// Directory files, and the selection language that the component evaluates over them.
#include "tests/coreclient/account.h"

namespace dravik::test {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;
using testing::StartsWith;
using TDirectoryFiles = TAccountTest;

std::string IdsOf(const std::string& aLines) {
  if (aLines.starts_with('!')) return aLines;
  std::string ids;
  for (const std::string_view line : Split(aLines, '\n')) ids += ExtractWordAt(line, 1, "|");
  return ids;
}

TEST_F(TDirectoryFiles, EvaluatesTheSelectionLanguage) {
  Put("a", "10^x]abab^]u~v");
  Put("b", "9^y~z");
  Put("c", "");
  Put("d", "9x^aba");
  Put("e", "-1.50]11^1E1");
  Start();

  const std::pair<const char*, const char*> conditions[] = {
      {"A > 9", "ade"},
      {"A = -1.5", "e"},
      {"A =+9  -1.5 'q'", "be"},
      {"A = ''", "c"},
      {"B = 10", ""},
      {"P = 'z'", "b"},
      {"L = 'v'", "a"},
      {"B <> 'x'", "abcde"},
      {"NOT (B = 'x')", "bcde"},
      {"B LIKE 'ab...ba'", ""},
      {"B LIKE 'ab...ab'", "a"},
      {"B LIKE '...b...b...'", "a"},
      {"B LIKE 'aba'", "d"},
      {"1 = 1 AND @ID GT 'c'", "de"},
      {"EVAL'''['':@ID:\"]\"' = '[b]'", "b"},
  };
  for (const auto& [where, ids] : conditions) EXPECT_EQ(IdsOf(Select({{"Where", where}})), ids) << where;

  // Empty, then numbers, then texts.
  EXPECT_EQ(IdsOf(Select({{"OrderBy", "BY A"}})), "cebad");
  EXPECT_EQ(IdsOf(Select({{"OrderBy", "BY-DSND L BY-DSND @ID"}, {"MaxRows", "3"}})), "aed");
  EXPECT_EQ(Select({{"Where", "@ID = 'c'"}, {"Eval", "A+2*-3_$$_1/3_$$_1:2+3_$$_.1+.2"}}),
            "c||-6^0.3333333333^15^0.3");

  for (const std::string& where : {"A"s, "A = "s, "A = 'x"s, "(A = 1"s, "A = 1)"s, "A > 1 2"s, "A = 1 B = 2"s,
                                   "A = NULL"s, "A LIKE B"s, std::string(5000, '(')}) {
    EXPECT_THAT(Select({{"Where", where}}), StartsWith("!Cannot evaluate ")) << where;
  }
  EXPECT_THAT(Select({{"Where", "I = 20"}}), HasSubstr("\"I\" is computed by the host"));
}

TEST_F(TDirectoryFiles, NamesColumnsAsTheServerDoes) {
  Put("T", "N]N]N]SAME]LOCAL.REF^D]D]D]D]D^2]1]1]2]3^^^^^^^^^^^^N^^LOCAL.REF<1,1>", "F.STANDARD.SELECTION");
  Put("a", "x^y^z");
  Start();
  EXPECT_EQ(Select({{"Eval", "N:N_1:n.2:SAME:_ID"}}), "a|x^y^z|xyzya");
}

TEST_F(TDirectoryFiles, FollowsLinksValueByValue) {
  Put("a", "k]nope]k~m^k");
  AddFile("F.U");
  Put("k", "1]2", "F.U");
  Put("m", "3", "F.U");
  Start();
  EXPECT_EQ(Select({{"Link", "1_$_F.U_$_1_$$_2_$_F.U_$_1_$$_3_$_F.U_$_0"}}),
            "a|k]nope]k~m^k|1~2]]1~2~3^1]2^");
}

TEST_F(TDirectoryFiles, FailsARecordThatAReplyCannotCarryByItsId) {
  Start();
  const std::pair<std::string, const char*> cases[] = {
      {"a&ERROR&b", "an error marker"}, {"&FAIL&", "an error marker"}, {"a\xFF", "an item mark"},
      {"a\0b"s, "a NUL character"},     {"a\r", "a line break"},       {"caf\xE9", "is not UTF-8"},
  };
  for (const auto& [content, problem] : cases) {
    FFolder.Write("data/F.T/odd", content);
    for (const std::string& reply : {Select(), Ask("select"), Ask("getrecord", {{"Id", "odd"}})}) {
      EXPECT_THAT(reply, testing::AllOf(StartsWith("!Record \"odd\": "), HasSubstr(problem)));
    }
  }
  FFolder.Write("data/F.T/odd", "&START&\r\n&END&\xFB\n\n");
  EXPECT_EQ(Select(), "odd|&START&^&END&û^");
}

TEST_F(TDirectoryFiles, ReadsTheHostsCharacterSetWhateverTheLocale) {
  Put("é ?%41", "é");
  Start({.FEnvironment = {{"LC_ALL", "C"}}});
  EXPECT_EQ(Select({{"Where", "A = 'é'"}}), "é ?%41|é");

  AddFile("F.T$HIS");
  Put("\xE9", "caf\xE9]\x80", "F.T$HIS");
  Start({.FSettings = {"charset=windows-1252"}, .FEnvironment = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(Select({{"Table", "F.T$HIS"}, {"Where", "A = '€'"}}), "é|café]€");
}

TEST_F(TDirectoryFiles, NoNameLeavesTheAccountsFiles) {
  const std::string secret = FFolder.Write("secret", "F\n.\n");
  FFolder.Write("VOC/LIST", "V\ndata\n");
  Put("a", "../../secret^" + secret);
  Put("folder/inner", "x");
  AddProgram("../outside", "touch ran");
  Start();

  EXPECT_EQ(Ask("gettablelist"), "F.STANDARD.SELECTION\nF.T");
  for (const std::string& id :
       {"../../secret"s, secret, ".."s, ""s, "folder"s, "folder/inner"s, "a\0"s, std::string(300, 'x')}) {
    EXPECT_EQ(Ask("getrecord", {{"Id", id}}), "") << id;
  }
  for (const std::string& table : {"../secret"s, secret, "data"s, "LIST"s, ""s}) {
    EXPECT_THAT(Ask("select", {{"Table", table}}), HasSubstr("not found in VOC")) << table;
  }
  EXPECT_THAT(Select({{"Link", "1_$_F.T_$_1_$$_2_$_F.T_$_1"}}), testing::EndsWith(secret + "|^"));
  EXPECT_THAT(Select({{"UDF", "../outside"}}), HasSubstr("not found"));
  EXPECT_THAT(Select({{"Table", "@../outside"}}), HasSubstr("not found"));
  EXPECT_FALSE(exists(FFolder / "ran"));
}

TEST_F(TDirectoryFiles, RunsHostProgramsAndDistrustsTheirOutput) {
  Put("a", "$(touch ran)");
  Put("b", "2");
  AddProgram("ECHO", "while read -r line; do echo \"$DRAVIK_COMPANY:$line\"; done");
  AddProgram("SHORT", "echo 1");
  AddProgram("TWICE", R"(printf '1\377a\n1\377b\n')");
  AddProgram("CUT", R"(printf '1\377a\n2\377b')");
  Start();

  EXPECT_EQ(Ask("udf.type", {{"UDF", "ECHO"}}), "C.35");
  EXPECT_EQ(Select({{"UDF", "ECHO_$_#1"}, {"Company", "BNK"}}), "a|$(touch ran)|BNK:$(touch ran)\nb|2|BNK:2");
  EXPECT_THAT(Select({{"UDF", "ECHO_$_#1_$_x"}}), HasSubstr("\"a\": a computed value holds a field mark"));
  EXPECT_THAT(Select({{"UDF", "SHORT"}}), HasSubstr("printed 1 whole lines for 2 records"));
  EXPECT_THAT(Select({{"Table", "@SHORT"}}), HasSubstr("has no id"));
  EXPECT_THAT(Select({{"Table", "@TWICE"}}), HasSubstr("twice"));
  EXPECT_THAT(Select({{"Table", "@CUT"}}), HasSubstr("not whole"));
  EXPECT_THAT(FileNames(FFolder.Path()), testing::ElementsAre("VOC", "coreclient.jar", "data", "programs"));
}

}  // namespace
}  // namespace dravik::test
