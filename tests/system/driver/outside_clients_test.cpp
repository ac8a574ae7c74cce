// Programs that know nothing of Dravik, reading the sample bank through the driver manager.

#include <filesystem>

#include "tests/support/places.h"
#include "tests/system/driver/served_bank.h"

namespace dravik::test {
namespace {

using testing::HasSubstr;

using OutsideClients = TServedBank;
INSTANTIATE_TEST_SUITE_P(Files, OutsideClients, testing::Bool(), PlaceName);

TEST_P(OutsideClients, IsqlAndIusql) {
  for (const std::string program : {"isql", "iusql"}) {
    SCOPED_TRACE(program);
    const auto run = [&](const std::string& input) {
      return RunCommand({{program, "-b", "-v", "-d|", "Bank"}, {{"LC_ALL", "C.UTF-8"}}}, input).FOutput;
    };
    EXPECT_THAT(run("help\n"), HasSubstr("|FBNK_CUSTOMER|TABLE|"));
    EXPECT_THAT(run("help FBNK_ACCOUNT\n"), HasSubstr("|FBNK_ACCOUNT|WORKING_BALANCE|"));
    EXPECT_THAT(run("select NOTHING from FBNK_SECTOR\n"),
                HasSubstr("[Ostrel Systems][Dravik ODBC Driver] Field \"NOTHING\" not found."));

    const std::string query = "select _ID, CURRENCY from FBNK_ACCOUNT\n";
    const std::string accounts = Expected("FBNK.ACCOUNT", {"@ID", "CURRENCY"});
    EXPECT_EQ(run(query + query), accounts + accounts);
    // iusql prints only the low byte of each character.
    if (program == "isql") {
      EXPECT_EQ(run("select _ID, SHORT_NAME from FBNK_CUSTOMER\n"),
                Expected("FBNK.CUSTOMER", {"@ID", "SHORT.NAME"}));
    }
  }
}

TEST_P(OutsideClients, APreparedOuterQueryIsDescribedAndCountedAsItsResult) {
  const std::string query = "select count(_ID) as ACCOUNTS from (select CURRENCY, _ID from FBNK_ACCOUNT) a\n";
  EXPECT_THAT(RunCommand({{"isql", "-b", "Bank"}}, query).FOutput,
              AllOf(HasSubstr("| ACCOUNTS "), HasSubstr("| 150 "), HasSubstr("SQLRowCount returns 1\n")));
}

TEST_P(OutsideClients, Pyodbc) {
  const TTempFolder& folder = FServer.Bank().Folder();
  folder.Write("expected/accounts",
               Expected("FBNK.ACCOUNT", {"@ID", "WORKING.BALANCE", "OPENING.DATE", "DATE.TIME"}));
  folder.Write("expected/customers", Expected("FBNK.CUSTOMER", {"@ID", "SHORT.NAME", "CREDIT.LIMIT"}));
  folder.Write("expected/long", LongText());
  const TRunResult result =
      RunCommand({{"/usr/bin/python3", "-B", SourceFolder() / "tests/system/driver/pyodbc_client.py", "-v"},
                  {{"ENDLESS_QUERY", std::string(kEndlessQuery)}},
                  folder / "expected"});
  EXPECT_EQ(result.FExitCode, 0) << result.FOutput;
}

// The bank as it is made, without the sector whose description is longer than the dictionary says.
class GenericApplications : public TServedBank {
 protected:
  GenericApplications() { std::filesystem::remove(FServer.Bank().Folder() / "data/FBNK.SECTOR/7"); }
};
INSTANTIATE_TEST_SUITE_P(Files, GenericApplications, testing::Bool(), PlaceName);

// Both list the tables with "%", describe each table's columns, and read all its rows.
TEST_P(GenericApplications, PerlDbiAndPhp) {
  const TTempFolder& folder = FServer.Bank().Folder();
  std::string tables;
  for (const samples::TTable& table : FServer.Bank().Bank().Tables()) {
    tables += fmt::format("{} {}\n", ReplaceAll(table.FName, ".", "_"), table.FRecords.size());
  }
  folder.Write("expected/tables", tables);
  folder.Write("expected/accounts", Expected("FBNK.ACCOUNT", {"@ID", "CURRENCY", "WORKING.BALANCE"}));
  for (const char* script : {"perl_dbi_client.pl", "php_odbc_client.php"}) {
    SCOPED_TRACE(script);
    const std::string program = std::string_view(script).ends_with(".pl") ? "/usr/bin/perl" : "/usr/bin/php";
    const TRunResult result =
        RunCommand({{program, SourceFolder() / "tests/system/driver" / script}, {}, folder / "expected"});
    EXPECT_EQ(result.FExitCode, 0) << result.FOutput;
    EXPECT_THAT(result.FOutput, HasSubstr("ok\n"));
  }
}

}  // namespace
}  // namespace dravik::test
