#include "server/sql/naming.h"

#include "server/sql/tags.h"
#include "tests/support/text_cases.h"

namespace dravik::test {
namespace {

TEST(Naming, ConvertsBetweenBothForms) {
  ExpectTexts(T24ToSQLFieldName, {{" open.date ", "OPEN_DATE"}, {"@ID", "_ID"}});
  ExpectTexts(SQLToT24FieldName,
              {{"open_date", "OPEN.DATE"}, {"_id", "@ID"}, {"CUSTOMER_ID", "CUSTOMER.ID"}});
  ExpectTexts(T24ToSQLName, {{"@my.table$his", "@MY_TABLE$HIS"}});
  ExpectTexts(SQLToT24Name, {{"FBNK_CUSTOMER#HIS", "FBNK.CUSTOMER$HIS"}});
  ExpectTexts(FirstNamePart, {{"F.A_B", "F"}, {"FBNK_A.B", "FBNK"}, {"SPF", "SPF"}});
}

TEST(Naming, BaseNameLosesCompanyAndSuffix) {
  ExpectTexts(T24TableBaseName, {{"FBNK.CUSTOMER$HIS", "CUSTOMER"},
                                 {"fbnk_account", "ACCOUNT"},
                                 {"FEU1.CUSTOMER.ACCOUNT$NAU", "CUSTOMER.ACCOUNT"},
                                 {"F.SPF", "SPF"},
                                 {"F.AA.X$SIM", "AA.X"},
                                 {"FOREX", "FOREX"},
                                 {"CUSTOMER$ARC", "CUSTOMER$ARC"},
                                 {"", ""}});
}

TEST(Naming, LinkHasThreeNames) {
  ExpectTexts(
      [](const std::string& aText) {
        const TLinkField link(aText);
        return link.SourceField() + '|' + link.LinkTable() + '|' + link.LinkField();
      },
      {{"CUSTOMER>SECTOR>DESCRIPTION_$_EX", "CUSTOMER|SECTOR|DESCRIPTION"},
       {"A>F.B>C.D as E", "A|F.B|C.D"},
       {"A>B", "A|B|"}});
}

TEST(Tags, IgnoreCaseAndKeepTheirOrder) {
  TClassWithTags tags;
  tags.AddTag("ex");
  tags.AddTags({"n2", "3", "n2"});
  EXPECT_EQ(tags.Tag(0), "EX");
  EXPECT_EQ(tags.TagByRegex(R"(N?\d+)"), "n2");
  EXPECT_EQ(tags.TagByRegex("n"), "");

  tags.DeleteTag("N2");
  tags.DeleteTag("none");
  EXPECT_EQ(tags.TagByRegex(R"(n?\d+)"), "3");
  EXPECT_TRUE(tags.HasTag("N2"));
  EXPECT_EQ(tags.TagCount(), 3u);
}

}  // namespace
}  // namespace dravik::test
