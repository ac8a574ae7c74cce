// What the ODBC driver adds to reading a result file, and how long a small query takes from end to end.

#include <fmt/core.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bench/report.h"
#include "platform/error.h"
#include "platform/program.h"
#include "platform/sqlite.h"
#include "tests/support/driver/odbc_files.h"
#include "tests/support/driver/scripted_server.h"
#include "tests/support/server/running_server.h"

namespace dravik::bench {
namespace {

constexpr int kColumns = 20;

// An application that binds each column as its natural C type, or reads each as Unicode text.
class TApplication {
 public:
  explicit TApplication(std::string aConnectionString) {
    SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &FEnvironment);
    SQLSetEnvAttr(FEnvironment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, FEnvironment, &FConnection);
    Check(SQLDriverConnect(FConnection, nullptr, Text(aConnectionString), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT));
  }
  ~TApplication() {
    SQLDisconnect(FConnection);
    SQLFreeHandle(SQL_HANDLE_DBC, FConnection);
    SQLFreeHandle(SQL_HANDLE_ENV, FEnvironment);
  }

  // Seconds from the execution to the last row.
  double Read(std::string aSql, int aColumns, int aRows, bool aBound) {
    SQLHSTMT statement = nullptr;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, FConnection, &statement));
    int rows = 0;
    const double seconds = Seconds([&] {
      Check(SQLExecDirect(statement, Text(aSql), SQL_NTS));
      for (int i = 0; aBound && i < aColumns; ++i) {
        Check(SQLBindCol(statement, i + 1, NaturalType(statement, i + 1), &FCells[i].FValue,
                         sizeof FCells[i].FValue, &FCells[i].FLength));
      }
      for (; SQLFetch(statement) == SQL_SUCCESS; ++rows) {
        for (int i = 0; !aBound && i < aColumns; ++i) {
          Check(SQLGetData(statement, i + 1, SQL_C_WCHAR, &FCells[i].FValue, sizeof FCells[i].FValue,
                           &FCells[i].FLength));
        }
      }
    });
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (rows != aRows) throw Exception("{} rows arrived instead of {}.", rows, aRows);
    return seconds;
  }

 private:
  struct TCell {
    alignas(double) std::array<char, 256> FValue;
    SQLLEN FLength;
  };

  static SQLCHAR* Text(std::string& aText) { return reinterpret_cast<SQLCHAR*>(aText.data()); }

  static void Check(SQLRETURN aResult) {
    if (!SQL_SUCCEEDED(aResult)) throw Exception("An ODBC call failed.");
  }

  static SQLSMALLINT NaturalType(SQLHSTMT aStatement, SQLUSMALLINT aColumn) {
    SQLSMALLINT type = 0;
    Check(SQLDescribeCol(aStatement, aColumn, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr));
    return type == SQL_INTEGER || type == SQL_DOUBLE || type == SQL_TYPE_DATE ? type
                                                                              : SQLSMALLINT{SQL_C_CHAR};
  }

  SQLHENV FEnvironment = nullptr;
  SQLHDBC FConnection = nullptr;
  std::array<TCell, kColumns> FCells{};
};

// Eight texts, and four each of integers, floats and dates.
void WriteResultFile(const std::filesystem::path& aFile, int aRows) {
  constexpr std::pair<const char*, const char*> kKinds[] = {{"character(35)", "'Customer number ' || n"},
                                                            {"integer", "n * 7"},
                                                            {"float", "n / 8.0"},
                                                            {"date", "date(2450000 + n % 9000)"},
                                                            {"character(10)", "'GB' || (n % 1000)"}};
  std::string columns;
  std::string values;
  for (int i = 0; i < kColumns; ++i) {
    columns += fmt::format("{}C{} {}", i == 0 ? "" : ", ", i, kKinds[i % 5].first);
    values += fmt::format("{}, ", kKinds[i % 5].second);
  }
  TSqliteDatabase(aFile, TSqliteMode::smCreate)
      .Execute(fmt::format("pragma synchronous = off; {} with recursive numbers(n) as (select 1 union all "
                           "select n + 1 from numbers limit {}) "
                           "insert into Data select {} n, 0 from numbers",
                           test::ResultFile(columns), aRows, values));
}

// The driver deletes what it has read, so each run is handed a further name of the same file.
test::TServerScript Serving(const std::filesystem::path& aFile) {
  return {.FFiles = {""}, .FOnFile = [aFile](const std::filesystem::path& name) {
            remove(name);
            create_hard_link(aFile, name);
          }};
}

void MeasureFetching(TReport& aReport) {
  constexpr int kRows = 1'000'000;
  const test::TTempFolder folder;
  test::TScriptedServer server;
  const test::TOdbcFiles odbc;
  odbc.AddDataSource("Bank", server.Address());
  WriteResultFile(folder / "small.db3", kRows / 10);
  WriteResultFile(folder / "large.db3", kRows);

  TApplication ours("DSN=Bank");
  server.Play(Serving(folder / "small.db3"));
  ours.Read("select", kColumns, kRows / 10, true);
  const std::size_t memoryForATenth = PeakMemoryMB();
  server.Play(Serving(folder / "large.db3"));
  ours.Read("select", kColumns, kRows, true);
  aReport.AtMost("driver: peak memory for 1,000,000 rows / for 100,000",
                 static_cast<double>(PeakMemoryMB()) / memoryForATenth, 1.1);

  TApplication alone(fmt::format("Driver={}/libsqlite3odbc.so;StepAPI=1;Database={}", DRAVIK_ODBC_DRIVER_DIR,
                                 (folder / "large.db3").string()));
  for (const bool bound : {true, false}) {
    const TTimes times = Compare(
        3, [&] { ours.Read("select", kColumns, kRows, bound); },
        [&] { alone.Read("select * from Data order by _$Index$_, _$Index2$_", kColumns, kRows, bound); });
    fmt::print(stderr, "driver {:.2f} s, SQLite ODBC driver {:.2f} s\n", times.FOurs, times.FYardstick);
    aReport.AtMost(fmt::format("driver: 1,000,000 x 20 values, {} / SQLite ODBC driver alone",
                               bound ? "bound" : "SQLGetData"),
                   times.FOurs / times.FYardstick, 1.15);
  }
}

void MeasureSmallQuery(TReport& aReport) {
  test::TRunningServer server("LogLevel=1", {}, {.FJavaOptions = {}});
  const test::TOdbcFiles odbc;
  odbc.AddDataSource("Bank", fmt::format("127.0.0.1:{}", server.Port()));
  TApplication application("DSN=Bank");
  // Each run has a statement of its own, so each is a job on the server.
  std::vector<double> seconds(31);
  for (double& run : seconds)
    run = application.Read("select top 100 _ID, CUSTOMER, WORKING_BALANCE, OPENING_DATE from FBNK_ACCOUNT", 4,
                           100, true);
  std::ranges::sort(seconds);
  aReport.AtMost("driver: a 100-row query, execute to last row (median) / 1000 ms poll step",
                 seconds[seconds.size() / 2], 0.1);
}

}  // namespace
}  // namespace dravik::bench

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, [](const dravik::TArguments&) {
    dravik::bench::TReport report;
    dravik::bench::MeasureFetching(report);
    dravik::bench::MeasureSmallQuery(report);
    return report.ExitCode();
  });
}
