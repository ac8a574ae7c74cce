#include "tests/desktop/query/results.h"
#include "tests/desktop/query/row_scout.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/server/running_server.h"

namespace dravik::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

std::string Lines(const QStringList& aTexts) {
  return aTexts.join('\n').toStdString() + "\n";
}

// The whole way: our tool, the driver manager, our driver, the server and the component on the host.
TEST_F(RowScout, WorksWithTheSampleBankThroughOurOwnDriver) {
  const TOdbcFiles odbc;
  TRunningServer server;
  odbc.AddDataSource("Sample", fmt::format("127.0.0.1:{}", server.Port()));
  Start();
  Register("T24", "Provider=MSDASQL;Data Source=Sample");

  EXPECT_THAT(Browse("T24/Tables"), Contains("FBNK_CUSTOMER"));
  EXPECT_THAT(Lines(Browse("T24/Tables/FBNK_ACCOUNT/Fields")), HasSubstr("ACCOUNT_TITLE: VARCHAR (60)"));
  const QModelIndex fields = Explorer().currentIndex();
  for (int row = 0; row < Explorer().model()->rowCount(fields); ++row) {
    const QModelIndex field = Explorer().model()->index(row, 0, fields);
    EXPECT_EQ(static_cast<TExplorerNode*>(field.internalPointer())->FObj->ImageIndex(), iiField)
        << field.data().toString().toStdString();
  }
  Browse("T24/Tables/FBNK_ACCOUNT/Indexes");

  Press(Qt::Key_N, Qt::ControlModifier);
  SetSql(kEndlessQuery.data());
  Press(Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(server.Process().WaitForOutput("Starting job"));
  ClickButton(Page(), "Stop");
  EXPECT_EQ(WaitForOutcome(), "Error: Operation has been cancelled by the user.");
  EXPECT_THAT(Run("select NO_SUCH_FIELD from FBNK_ACCOUNT").toStdString(), HasSubstr("NO_SUCH_FIELD"));

  ASSERT_EQ(Run("select _ID, CURRENCY, WORKING_BALANCE from FBNK_ACCOUNT"), "150 records");
  QStringList ids;
  for (const auto& record : server.Bank().Table("FBNK.ACCOUNT").FRecords)
    ids << QString::fromStdString(record.FId);
  ids.sort();
  Grid().Sort(0, stAscending);
  EXPECT_EQ(RowTexts(Grid()), ids);
  EXPECT_EQ(ReadWorkbook(Export(), "for cell in sheet['A'][1:]: print(cell.value)"), Lines(ids));
  Grid().SetFilterValue(0, ids.last());
  EXPECT_THAT(RowTexts(Grid()), ElementsAre(ids.last()));

  Start();
  Press(Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(WaitForOutcome(), "150 records");
  Quit();
  EXPECT_THAT(FDialogs.Messages(), testing::IsEmpty());
  EXPECT_THAT(FileNames(odbc.TempDir()), testing::Not(Contains(testing::EndsWith(".tmp"))));
}

}  // namespace
}  // namespace dravik::test
