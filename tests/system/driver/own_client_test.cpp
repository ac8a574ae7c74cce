// The driver in this process, so that the sanitizers see it work with the real server.

#include "platform/odbc/statement.h"
#include "tests/support/error_of.h"
#include "tests/support/places.h"
#include "tests/system/driver/served_bank.h"

namespace dravik::test {
namespace {

using testing::HasSubstr;
using testing::SizeIs;

using OwnClient = TServedBank;
INSTANTIATE_TEST_SUITE_P(Files, OwnClient, testing::Bool(), PlaceName);

std::string Column(TOdbcStatement& aRows, std::size_t aColumn) {
  std::string lines;
  while (aRows.Next()) lines += std::string(aRows.Text(aColumn)) + "\n";
  return lines;
}

TEST_P(OwnClient, ReadsTheCatalogueAndRowsAndHearsOfErrors) {
  TOdbcConnection connection("DSN=Bank");
  TOdbcStatement accounts(connection);
  accounts.Execute("select _ID from FBNK_ACCOUNT");
  EXPECT_THAT(FileNames(FOdbc.TempDir()), SizeIs(GetParam() ? 1 : 0));

  TOdbcStatement other(connection);
  other.TableColumns({}, {}, "fbnk_sector");
  EXPECT_EQ(Column(other, 3), "_ID\nDESCRIPTION\nSHORT_NAME\n");
  EXPECT_THAT(ErrorOf([&] { other.Execute("select NOTHING from FBNK_SECTOR"); }),
              HasSubstr("Field \"NOTHING\" not found."));
  other.Execute("select DESCRIPTION;C.20000 from FBNK_SECTOR where _ID = 7");
  EXPECT_EQ(Column(other, 0), LongText() + "\n");

  EXPECT_EQ(Column(accounts, 0), Expected("FBNK.ACCOUNT", {"@ID"}));
}

// An application may keep its connection in a global object, which ends after the globals of the driver and
// of the libraries under it.
TEST_P(OwnClient, ClosesItsConnectionWhileTheProcessEnds) {
  const TRunResult result =
      RunCommand({{BuildFolder() / "test-bin/late_odbc_client", "DSN=Bank;SysLog=trace.txt"}});
  EXPECT_EQ(result.FExitCode, 0) << result.FOutput;
}

}  // namespace
}  // namespace dravik::test
