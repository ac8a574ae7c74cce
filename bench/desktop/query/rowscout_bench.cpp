#include <sqlext.h>

#include <QApplication>
#include <QTreeView>

#include "bench/report.h"
#include "desktop/controls/look.h"
#include "desktop/query/explorer/explorer_model.h"
#include "desktop/query/grid/db_grid.h"
#include "platform/ascii.h"
#include "platform/process_use.h"
#include "platform/program.h"
#include "platform/sqlite.h"
#include "tests/support/temp_folder.h"

namespace dravik::bench {
namespace {

constexpr int kRows = 1'000'000;
constexpr int kColumns = 20;
constexpr std::string_view kQuery = "select * from t";

void MakeDatabase(const std::filesystem::path& aFile) {
  const std::pair<const char*, const char*> kinds[] = {{"integer", "n * 7"},
                                                       {"varchar(35)", "'CUSTOMER ' || (n % 9973)"},
                                                       {"double", "n / 4.0"},
                                                       {"varchar(3)", "'USD'"}};
  std::vector<std::string> columns;
  std::vector<std::string> values;
  for (int i = 0; i < kColumns; ++i) {
    columns.push_back(fmt::format("c{} {}", i, kinds[i % 4].first));
    values.emplace_back(kinds[i % 4].second);
  }
  TSqliteDatabase(aFile, TSqliteMode::smCreate)
      .Execute(
          fmt::format("create table t ({}); with recursive r(n) as (select 1 union all select n + 1 from r "
                      "where n < {}) insert into t select {} from r",
                      Join(columns, ","), kRows, Join(values, ",")));
}

// Fetches every value into a bound buffer and keeps nothing; gives the bytes that came.
std::size_t BareFetch(std::string aConnectionString) {
  SQLHANDLE environment = nullptr;
  SQLHANDLE connection = nullptr;
  SQLHANDLE statement = nullptr;
  std::string query(kQuery);
  SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
  SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(aConnectionString.data()), SQL_NTS,
                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
  SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS);

  char values[kColumns][64];
  SQLLEN lengths[kColumns];
  for (int i = 0; i < kColumns; ++i) SQLBindCol(statement, i + 1, SQL_C_CHAR, values[i], 64, &lengths[i]);
  std::size_t bytes = 0;
  int rows = 0;
  for (; SQL_SUCCEEDED(SQLFetch(statement)); ++rows) {
    for (const SQLLEN length : lengths) bytes += length;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  SQLDisconnect(connection);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  if (rows != kRows) throw Exception("The bare fetch gave {} rows.", rows);
  return bytes;
}

void LoadGrid(const std::string& aConnectionString) {
  TQXDBGrid grid;
  grid.show();
  grid.SetResult(ConnectThroughOdbc({aConnectionString})->Execute(kQuery, {}, {}).FRows);
  QApplication::processEvents();
  if (grid.model()->rowCount() != kRows) throw Exception("The grid has {} rows.", grid.model()->rowCount());
}

void MeasureGrid(TReport& aReport) {
  const test::TTempFolder folder;
  MakeDatabase(folder / "rows.db");
  // Without "StepAPI" the driver holds a copy of the whole result, which would be measured instead.
  const std::string source = "Driver=SQLite3;StepAPI=1;Database=" + (folder / "rows.db").string();

  const double before = static_cast<double>(CurrentProcessUse().FResidentKB) / 1024;
  std::size_t bytes = 0;
  const TTimes times = Compare(
      3, [&] { LoadGrid(source); }, [&] { bytes = BareFetch(source); });
  const double used = static_cast<double>(PeakMemoryMB()) - before;
  aReport.AtMost("RowScout: 1,000,000 rows of 20 columns into the grid / bare ODBC fetch",
                 times.FOurs / times.FYardstick, 1.5);
  aReport.AtMost("RowScout: memory for those rows / size of their values",
                 used * 1024 * 1024 / static_cast<double>(bytes), 3);
}

void BuildFolder(int aTables) {
  std::vector<TCatalogObject> objects;
  for (int i = 0; i < aTables; ++i)
    objects.push_back({"", FolderOfObjectType("TABLE"), fmt::format("FBNK_TABLE_{:06}", i)});
  TExplorerModel model;
  QTreeView view;
  view.setUniformRowHeights(true);
  view.setModel(&model);
  view.show();
  TExplorerNode& database = model.AddDatabase(std::make_shared<TQXADODatabase>(TDatabaseSettings(), nullptr));
  model.SetChildren(database, MakeObjectNodes(objects, {}));
  view.expand(model.IndexOf(database));
  view.expand(model.IndexOf(*database.FShown.at(0)));
  view.scrollToBottom();
  QApplication::processEvents();
}

void MeasureExplorer(TReport& aReport) {
  const TTimes times = Compare(
      7, [] { BuildFolder(200'000); }, [] { BuildFolder(20'000); });
  aReport.AtMost("RowScout: time per table in a folder of 200,000 / in one of 20,000",
                 times.FOurs / times.FYardstick / 10, 1.5);
}

}  // namespace
}  // namespace dravik::bench

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, [&](const dravik::TArguments&) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.warning=false");
    const QApplication application(aCount, aValues);
    dravik::SetUpApplication("Benchmark");
    dravik::bench::TReport report;
    dravik::bench::MeasureGrid(report);
    dravik::bench::MeasureExplorer(report);
    return report.ExitCode();
  });
}
