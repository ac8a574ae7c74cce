// Every column of every table of the sample bank, as an application that knows nothing of Dravik learns of it
// and then reads it.

#include <algorithm>
#include <array>
#include <filesystem>

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "tests/support/driver/described_columns.h"
#include "tests/support/places.h"
#include "tests/system/driver/served_bank.h"

namespace dravik::test {
namespace {

using testing::Contains;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// The bank as it is made, without the long text that other tests put in.
class DescribedBank : public TServedBank {
 protected:
  DescribedBank() {
    std::filesystem::remove(FServer.Bank().Folder() / "data/FBNK.SECTOR/7");
    SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &FEnvironment);
    SQLSetEnvAttr(FEnvironment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, FEnvironment, &FConnection);
  }
  // Before the check that no file is left.
  void TearDown() override {
    SQLFreeHandle(SQL_HANDLE_STMT, FStatement);
    SQLDisconnect(FConnection);
    SQLFreeHandle(SQL_HANDLE_DBC, FConnection);
    SQLFreeHandle(SQL_HANDLE_ENV, FEnvironment);
    TServedBank::TearDown();
  }

  static std::u16string Wide(std::string_view aText) { return UTF8ToUnicode(aText); }
  static SQLWCHAR* Argument(std::u16string& aText) { return reinterpret_cast<SQLWCHAR*>(aText.data()); }

  std::vector<std::string> TableNames() const {
    std::u16string all = Wide("%");
    std::u16string types = Wide("TABLE");
    SQLTablesW(FStatement, nullptr, 0, nullptr, 0, Argument(all), SQL_NTS, Argument(types), SQL_NTS);
    std::vector<std::string> names;
    while (SQL_SUCCEEDED(SQLFetch(FStatement))) {
      std::array<char, 256> name{};
      SQLLEN length = 0;
      SQLGetData(FStatement, 3, SQL_C_CHAR, name.data(), name.size(), &length);
      names.emplace_back(name.data());
    }
    SQLFreeStmt(FStatement, SQL_CLOSE);
    return names;
  }

  SQLHENV FEnvironment = nullptr;
  SQLHDBC FConnection = nullptr;
  SQLHSTMT FStatement = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Files, DescribedBank, testing::Values(false), PlaceName);

TEST_P(DescribedBank, EveryColumnIsDescribedAsItsRowsArrive) {
  std::u16string source = Wide("DSN=Bank");
  ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnectW(FConnection, nullptr, Argument(source), SQL_NTS, nullptr, 0,
                                              nullptr, SQL_DRIVER_NOPROMPT)));
  SQLAllocHandle(SQL_HANDLE_STMT, FConnection, &FStatement);

  EXPECT_THAT(CataloguedColumns(FStatement, "NOWHERE"), IsEmpty());
  const std::vector<std::string> tables = TableNames();
  for (const samples::TTable& table : FServer.Bank().Bank().Tables()) {
    EXPECT_THAT(tables, Contains(ReplaceAll(table.FName, ".", "_")));
  }
  for (const std::string& table : tables) {
    SCOPED_TRACE(table);
    const std::vector<std::string> catalogued = CataloguedColumns(FStatement, table);
    ASSERT_FALSE(catalogued.empty());
    std::u16string sql = Wide("select * from " + table);
    ASSERT_EQ(SQLPrepareW(FStatement, Argument(sql), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(DescribedColumns(FStatement), catalogued);
    EXPECT_THAT(Disagreements(FStatement, FConnection), IsEmpty());
    ASSERT_EQ(SQLExecute(FStatement), SQL_SUCCESS);
    EXPECT_EQ(DescribedColumns(FStatement), catalogued);
    EXPECT_THAT(Disagreements(FStatement, FConnection), IsEmpty());

    const std::vector<std::string> rows = ReadAsDescribed(FStatement, "select * from " + table);
    EXPECT_THAT(rows, Not(Contains(StartsWith("row "))));
    const auto bankTable = std::ranges::find_if(
        FServer.Bank().Bank().Tables(),
        [&](const samples::TTable& aTable) { return ReplaceAll(aTable.FName, ".", "_") == table; });
    if (bankTable != FServer.Bank().Bank().Tables().end()) {
      EXPECT_EQ(rows.size(), bankTable->FRecords.size());
    }
  }
}

}  // namespace
}  // namespace dravik::test
