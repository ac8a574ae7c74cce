// Programs that know nothing of Dravik, reading the sample bank through the driver manager.

#include <cstdlib>
#include <filesystem>
#include <map>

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

using GenericApplications = TServedBank;
INSTANTIATE_TEST_SUITE_P(Files, GenericApplications, testing::Bool(), PlaceName);

// A client's output: each query's rows, as "a|b" lines.
using TDump = std::map<std::string, std::vector<std::string>>;

TDump ParseDump(const std::string& aOutput) {
  TDump dump;
  std::vector<std::string>* rows = nullptr;
  for (const std::string_view line : Split(aOutput, '\n')) {
    if (line.starts_with("== ")) {
      rows = &dump[std::string(line.substr(3))];
    } else if (rows && line != "ok" && !line.empty()) {
      rows->emplace_back(line);
    }
  }
  return dump;
}

// Applications write numbers and date-times each in a form of their own: 12.50 or 12.5, a T or a blank.
std::string Normalised(const std::string& aValue) {
  const bool isDateTime = aValue.size() >= 19 && aValue[4] == '-' && aValue[13] == ':' &&
                          (aValue[10] == ' ' || aValue[10] == 'T') &&
                          aValue.find_first_not_of(".0", 19) == std::string::npos;
  if (isDateTime) return aValue.substr(0, 10) + " " + aValue.substr(11, 8);
  const bool isInteger = !aValue.empty() && aValue.find_first_not_of("-0123456789") == std::string::npos;
  if (isInteger || aValue.find_first_of(".eE") == std::string::npos) return aValue;
  char* end = nullptr;
  const double number = std::strtod(aValue.c_str(), &end);
  return end == aValue.c_str() + aValue.size() ? fmt::format("{}", number) : aValue;
}

std::vector<std::string> NormalisedRows(const std::vector<std::string>& aRows) {
  std::vector<std::string> rows;
  for (const std::string& row : aRows) {
    std::vector<std::string> values;
    for (const std::string_view value : Split(row, '|')) values.push_back(Normalised(std::string(value)));
    rows.push_back(Join(values, "|"));
  }
  return rows;
}

// The first aCount characters of a UTF-8 text.
std::string FirstCharacters(const std::string& aText, std::size_t aCount) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < aText.size() && characters < aCount; ++characters) {
    ++end;
    while (end < aText.size() && (static_cast<unsigned char>(aText[end]) & 0xC0) == 0x80) ++end;
  }
  return aText.substr(0, end);
}

// Empty when both have the same rows; otherwise the first row in which they differ.
std::string FirstDifference(const std::vector<std::string>& aRead,
                            const std::vector<std::string>& aExpected) {
  for (std::size_t row = 0; row < std::max(aRead.size(), aExpected.size()); ++row) {
    const std::string read = row < aRead.size() ? aRead[row] : "(none)";
    const std::string expected = row < aExpected.size() ? aExpected[row] : "(none)";
    if (read != expected) return fmt::format("row {}: read \"{}\", not \"{}\"", row + 1, read, expected);
  }
  return "";
}

// The size of each single-valued text column, to which a result cuts its values.
using TColumnSizes = std::map<std::string, std::size_t>;
TColumnSizes ColumnSizes(const samples::TTable& aTable) {
  TColumnSizes sizes;
  for (const samples::TColumn& column : aTable.FApplication.FColumns) {
    if (column.FNumber != 0 && !column.FIsMultiValue && column.FFormat.ends_with('L'))
      sizes[column.FName] = std::stoul(column.FFormat);
  }
  return sizes;
}

// Perl DBI, PHP's odbc functions and PDO, Qt and pyodbc read every row of every table and get the same
// values; the texts in scripts of several bytes a character, at and near their size, and the multi-valued
// fields with more values than their size holds, arrive as the bank has them. Perl and PHP's odbc functions
// also list the tables and describe each table's columns.
TEST_P(GenericApplications, ReadEveryValueWhole) {
  const TTempFolder& folder = FServer.Bank().Folder();
  std::string tables;
  std::vector<std::string> queries;
  std::map<std::string, std::size_t> rowCounts;
  for (const samples::TTable& table : FServer.Bank().Bank().Tables()) {
    const std::string name = ReplaceAll(table.FName, ".", "_");
    // With the sector that the served bank adds.
    const std::size_t rows = table.FRecords.size() + (table.FName == "FBNK.SECTOR" ? 1 : 0);
    tables += fmt::format("{} {}\n", name, rows);
    queries.push_back("select * from " + name);
    rowCounts[queries.back()] = rows;
  }
  // Each as the bank has it, a single value cut to the size of its column.
  const std::map<std::string, std::pair<std::string, std::vector<std::string>>> exact = {
      {"select _ID, SHORT_NAME, PHONE_1 from FBNK_CUSTOMER",
       {"FBNK.CUSTOMER", {"@ID", "SHORT.NAME", "PHONE.1"}}},
      {"select _ID, JOINT_HOLDER, ACCOUNT_TITLE from FBNK_ACCOUNT",
       {"FBNK.ACCOUNT", {"@ID", "JOINT.HOLDER", "ACCOUNT.TITLE"}}},
      {"select _ID, DESCRIPTION, SHORT_NAME from FBNK_SECTOR",
       {"FBNK.SECTOR", {"@ID", "DESCRIPTION", "SHORT.NAME"}}},
  };
  for (const auto& [query, source] : exact) queries.push_back(query);
  folder.Write("expected/tables", tables);
  folder.Write("expected/queries", Join(queries, "\n") + "\n");

  const std::filesystem::path scripts = SourceFolder() / "tests/system/driver";
  const std::map<std::string, TCommand> clients = {
      {"Perl DBI", {{"/usr/bin/perl", scripts / "perl_dbi_client.pl"}, {}, folder / "expected"}},
      {"PHP odbc", {{"/usr/bin/php", scripts / "php_odbc_client.php"}, {}, folder / "expected"}},
      {"PHP PDO", {{"/usr/bin/php", scripts / "php_pdo_client.php"}, {}, folder / "expected"}},
      {"Qt",
       {{BuildFolder() / "test-bin/qt_odbc_client"},
        {{"QT_QPA_PLATFORM", "offscreen"}},
        folder / "expected"}},
      {"pyodbc", {{"/usr/bin/python3", "-B", scripts / "pyodbc_dump.py"}, {}, folder / "expected"}},
  };
  std::map<std::string, TDump> dumps;
  for (const auto& [name, command] : clients) {
    SCOPED_TRACE(name);
    const TRunResult result = RunCommand(command);
    EXPECT_EQ(result.FExitCode, 0) << result.FOutput.substr(result.FOutput.rfind("\n==") + 1);
    EXPECT_TRUE(result.FOutput.ends_with("ok\n")) << result.FOutput.substr(result.FOutput.rfind("\n==") + 1);
    dumps[name] = ParseDump(result.FOutput);
  }

  for (const auto& [query, source] : exact) {
    const samples::TTable& table = FServer.Bank().Table(source.first);
    const TColumnSizes sizes = ColumnSizes(table);
    std::map<std::string, std::string> rowsById;
    if (table.FName == "FBNK.SECTOR") rowsById["7"] = "7|" + FirstCharacters(LongText(), 35) + "|NULL";
    for (const samples::TRecord& record : table.FRecords) {
      std::vector<std::string> values;
      for (const std::string& column : source.second) {
        const std::string text = table.Text(record, column);
        const bool isCut = sizes.contains(column);
        values.push_back(text.empty() ? "NULL" : isCut ? FirstCharacters(text, sizes.at(column)) : text);
      }
      rowsById[record.FId] = Join(values, "|");
    }
    std::vector<std::string> rows;
    for (const auto& [id, row] : rowsById) rows.push_back(row);
    for (const auto& [name, dump] : dumps) {
      EXPECT_EQ(FirstDifference(dump.contains(query) ? dump.at(query) : std::vector<std::string>{}, rows), "")
          << name << ": " << query;
    }
  }
  for (const std::string& query : queries) {
    const std::vector<std::string> expected = NormalisedRows(dumps["pyodbc"][query]);
    if (rowCounts.contains(query)) {
      EXPECT_EQ(expected.size(), rowCounts.at(query)) << query;
    }
    for (const auto& [name, dump] : dumps) {
      const std::vector<std::string> read =
          NormalisedRows(dump.contains(query) ? dump.at(query) : std::vector<std::string>{});
      EXPECT_EQ(FirstDifference(read, expected), "") << name << ": " << query;
    }
  }
}

}  // namespace
}  // namespace dravik::test
