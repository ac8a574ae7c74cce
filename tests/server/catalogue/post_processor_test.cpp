#include "server/engine/catalogue/post_processor.h"

#include <gmock/gmock.h>

#include "server/foundation/foundation.h"
#include "tests/support/error_of.h"
#include "tests/support/sqlite_rows.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;

class PostProcessor : public testing::Test {
 protected:
  TPostProcessor Form(std::string_view aName) const { return {aName, FFoundation.ServerConfig()}; }

  TDataFolder FFolder;
  TFoundation FFoundation{FFolder.Path()};
};

TEST_F(PostProcessor, ListsTablesInBothForms) {
  const std::string tables = R"([{"Name": "F_A", "Desc": "it's \"A\""}, {"Name": "F_B", "Desc": ""}])";
  EXPECT_THAT(QueryLines(Form("odbc").TablesList(tables).Path(), "select * from Data"),
              ElementsAre("||F_A|TABLE|it's \"A\"", "||F_B|TABLE|"));
  EXPECT_THAT(
      QueryLines(Form("jdbc").TablesList(tables).Path(), "select * from Data where REF_GENERATION = ''"),
      ElementsAre("||F_A|TABLE|it's \"A\"|||||", "||F_B|TABLE||||||"));
  EXPECT_THAT(QueryLines(Form("odbc").TablesList("[]").Path(), "select * from Data"), ElementsAre());
  EXPECT_EQ(ErrorOf([&] { Form("MemDS"); }), "Exception: Failed to find \"MemDS\" PostProcessor Service");
}

TEST_F(PostProcessor, TakesAnyNameAsANameAndKeepsTheIndexesThatFit) {
  const TOwnedFile file = Form("odbc").TablesFields(R"json({
    "Name": "F.T\" (x); attach 'e' as e; --",
    "Fields": [{"Name": "_ID", "SQLiteType": "character(35)"}, {"Name": "order", "SQLiteType": "integer"},
               {"Name": "ORDER", "SQLiteType": "text"}],
    "Indexes": [{"Name": "IX", "Columns": "_id", "IsUnique": true},
                {"Name": "ix", "Columns": "ORDER, _ID", "IsUnique": false},
                {"Name": "sqlite_1", "Columns": "ORDER", "IsUnique": false},
                {"Name": "EMPTY", "Columns": "", "IsUnique": false},
                {"Name": "HIDDEN", "Columns": "SYS_NC00004$", "IsUnique": false}]})json");
  EXPECT_THAT(
      QueryLines(file.Path(),
                 "select t.name, c.name, lower(c.type) from sqlite_master t, pragma_table_info(t.name) c"),
      ElementsAre("F.T\" (x); attach 'e' as e; --|_ID|character(35)",
                  "F.T\" (x); attach 'e' as e; --|order|integer"));
  EXPECT_THAT(
      QueryLines(file.Path(),
                 "select i.name, i.\"unique\", c.name from sqlite_master t, pragma_index_list(t.name) i, "
                 "pragma_index_info(i.name) c order by 1, c.seqno"),
      ElementsAre("IX|1|_ID", "_sqlite_1|0|order", "ix_2|0|order", "ix_2|0|_ID"));
}

TEST_F(PostProcessor, AFailureLeavesNoFile) {
  EXPECT_ANY_THROW(Form("odbc").TablesList(R"([{"Name": "A"}])"));
  EXPECT_ANY_THROW(Form("odbc").TablesFields(R"({"Name": "A", "Fields": [], "Indexes": []})"));
  EXPECT_THAT(FileNames(FFolder.TempDir()), ElementsAre());
}

}  // namespace
}  // namespace dravik::test
