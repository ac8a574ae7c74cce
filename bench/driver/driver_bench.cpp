// What the ODBC driver adds to reading a result file taken in place, what a download from the server costs,
// and how long a small query takes from end to end.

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
#include "tests/support/driver/tunnel.h"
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

// Offers each run a copy of aFile that is a file of the server's own, in its result folder, which the
// scripted server holds as a running server does: so the driver takes it in place, as from a server on the
// same machine. The copy is made before the run begins; the driver deletes what it has read.
class TInPlaceFile {
 public:
  // Writes the file, of aRows rows.
  TInPlaceFile(test::TScriptedServer& aServer, std::filesystem::path aFile, int aRows)
      : FServer(aServer), FFile(std::move(aFile)), FReady(FFile.string() + ".ready") {
    WriteResultFile(FFile, aRows);
  }

  void Offer() {
    copy_file(FFile, FReady, std::filesystem::copy_options::overwrite_existing);
    FServer.Play(
        {.FFiles = {""}, .FOnFile = [this](const std::filesystem::path& name) { rename(FReady, name); }});
  }
  // Raises when the driver has downloaded a file, which would measure the download.
  void CheckTakenInPlace() {
    for (const std::string& call : FServer.TakeCalls()) {
      if (call.starts_with("GetFile")) throw Exception("The driver has downloaded the result file.");
    }
  }

 private:
  test::TScriptedServer& FServer;
  const std::filesystem::path FFile;
  const std::filesystem::path FReady;
};

// The scripted server as the data source "Bank", with a folder for the files that it offers.
struct TServedFiles {
  TServedFiles() { FOdbc.AddDataSource("Bank", FServer.Address()); }

  const test::TTempFolder FFolder;
  test::TScriptedServer FServer;
  const test::TOdbcFiles FOdbc;
};

constexpr int kRows = 1'000'000;

// The driver's own memory for a result taken in place does not grow with its rows: SQLite reads the file.
void MeasureMemory(TReport& aReport) {
  TServedFiles served;
  TInPlaceFile small(served.FServer, served.FFolder / "small.db3", kRows / 10);
  TInPlaceFile large(served.FServer, served.FFolder / "large.db3", kRows);
  TApplication ours("DSN=Bank");
  ResetPeakMemory();
  small.Offer();
  ours.Read("select", kColumns, kRows / 10, true);
  small.CheckTakenInPlace();
  const double memoryForATenth = PeakMemorySinceResetMB();
  ResetPeakMemory();
  large.Offer();
  ours.Read("select", kColumns, kRows, true);
  large.CheckTakenInPlace();
  fmt::print(stderr, "driver: {:.0f} MB for 100,000 rows, {:.0f} MB for 1,000,000\n", memoryForATenth,
             PeakMemorySinceResetMB());
  aReport.AtMost("driver: peak memory for 1,000,000 rows / for 100,000, taken in place",
                 PeakMemorySinceResetMB() / memoryForATenth, 1.1);
}

void MeasureFetching(TReport& aReport) {
  TServedFiles served;
  TInPlaceFile large(served.FServer, served.FFolder / "large.db3", kRows);
  TApplication ours("DSN=Bank");
  TApplication alone(fmt::format("Driver={}/libsqlite3odbc.so;StepAPI=1;Database={}", DRAVIK_ODBC_DRIVER_DIR,
                                 (served.FFolder / "large.db3").string()));
  for (const bool bound : {true, false}) {
    // They take turns, so that a busy machine slows both alike; each side's best run counts. A run of ours
    // begins when its copy is ready.
    TTimes times{1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
      large.Offer();
      times.FOurs = std::min(times.FOurs, ours.Read("select", kColumns, kRows, bound));
      large.CheckTakenInPlace();
      times.FYardstick =
          std::min(times.FYardstick,
                   alone.Read("select * from Data order by _$Index$_, _$Index2$_", kColumns, kRows, bound));
    }
    fmt::print(stderr, "driver {:.2f} s, SQLite ODBC driver {:.2f} s\n", times.FOurs, times.FYardstick);
    aReport.AtMost(fmt::format("driver: 1,000,000 x 20 values in place, {} / SQLite ODBC driver alone",
                               bound ? "bound" : "SQLGetData"),
                   times.FOurs / times.FYardstick, 1.15);
  }
}

// A result that the real server packs and sends, read through a link that it takes for a remote client's,
// against the same result taken in place from the same server.
void MeasureDownload(TReport& aReport) {
  constexpr int kAccounts = 20'000;
  test::TRunningServer server("LogLevel=1", {.FCustomers = 1'000, .FAccounts = kAccounts},
                              {.FJavaOptions = {}});
  const test::TTunnel tunnel(server.Port());
  const test::TOdbcFiles odbc;
  odbc.AddDataSource("Near", fmt::format("127.0.0.1:{}", server.Port()));
  odbc.AddDataSource("Far", tunnel.Address());
  TApplication near("DSN=Near");
  TApplication far("DSN=Far");
  constexpr int kAccountColumns = 12;
  const auto read = [&](TApplication& application, int aAccounts) {
    return application.Read(fmt::format("select top {} * from FBNK_ACCOUNT", aAccounts), kAccountColumns,
                            aAccounts, true);
  };
  read(far, kAccounts);  // the server's first reads of the records are not the driver's cost

  // A download is written to a file as it arrives and unpacked piece by piece, so it costs no memory beyond
  // what reading the same result in place does.
  ResetPeakMemory();
  read(near, kAccounts);
  const double memoryInPlace = PeakMemorySinceResetMB();
  ResetPeakMemory();
  read(far, kAccounts);
  fmt::print(stderr, "driver: {:.0f} MB in place, {:.0f} MB downloaded\n", memoryInPlace,
             PeakMemorySinceResetMB());
  aReport.AtMost("driver: peak memory for 20,000 rows downloaded / taken in place",
                 PeakMemorySinceResetMB() / memoryInPlace, 1.1);

  TTimes times{1e9, 1e9};
  for (int round = 0; round < 3; ++round) {
    times.FOurs = std::min(times.FOurs, read(far, kAccounts));
    times.FYardstick = std::min(times.FYardstick, read(near, kAccounts));
  }
  fmt::print(stderr, "downloaded {:.2f} s, in place {:.2f} s\n", times.FOurs, times.FYardstick);
  aReport.AtMost("driver: 20,000 rows from the server, downloaded / taken in place",
                 times.FOurs / times.FYardstick, 1.5);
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
  // "-memory": only the figures that a busy machine does not change.
  return dravik::RunProgram(aCount, aValues, [](const dravik::TArguments& aArguments) {
    dravik::bench::TReport report;
    dravik::bench::MeasureMemory(report);
    if (dravik::HasSwitch(aArguments, "memory")) return report.ExitCode();
    dravik::bench::MeasureFetching(report);
    dravik::bench::MeasureDownload(report);
    dravik::bench::MeasureSmallQuery(report);
    return report.ExitCode();
  });
}
