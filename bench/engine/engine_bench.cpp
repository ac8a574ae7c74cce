// Whole jobs, from the in-memory provider to the finished result file.

#include <fmt/core.h>

#include <variant>

#include "bench/engine/ledger.h"
#include "bench/report.h"
#include "platform/ascii.h"
#include "platform/program.h"
#include "server/engine/results/result_file.h"
#include "server/model/t24_fields.h"
#include "tests/support/engine/test_engine.h"
#include "tests/support/postgres/postgres.h"

namespace dravik::bench {
namespace {

using test::TTestEngine;

constexpr int kMillion = 1'000'000;
constexpr int kXmlRecords = 200'000;

// With the server's default numbers of threads.
TOwnedFile RunJob(TTestEngine& aEngine, const std::string& aTableName, int aMaxRows) {
  const auto job = aEngine.CreateJob(LedgerQuery(aTableName), "spu=;pc=", aMaxRows);
  job->Start().WaitFor();
  TOwnedFile file(job->GetNextDataFile().value());
  if (job->GetRecordCount() != aMaxRows) throw Exception("The job wrote {} rows.", job->GetRecordCount());
  aEngine.Jobs().DeleteJob(job->GetId());
  return file;
}

std::string FirstValue(TSqliteDatabase& aDatabase, const std::string& aSQL) {
  TSqliteStatement statement = aDatabase.Prepare(aSQL);
  statement.Step();
  return std::string(statement.Text(0));
}

// The peak never falls, so this comes before anything else.
void MeasureMemory(TTestEngine& aEngine, TReport& aReport) {
  RunJob(aEngine, "LEDGER", kMillion);
  const auto peak = static_cast<double>(PeakMemoryMB());
  RunJob(aEngine, "LEDGER", 5 * kMillion);
  aReport.AtMost("engine: peak memory for 1,000,000 records, in MB", peak, 256);
  aReport.AtMost("engine: peak memory for 5,000,000 records / for 1,000,000",
                 static_cast<double>(PeakMemoryMB()) / peak, 1.2);
}

// The yardstick: one thread that has every value ready, and only inserts and indexes.
class TPlainWriter {
 public:
  explicit TPlainWriter(TTestEngine& aEngine)
      : FConfig(aEngine.Foundation().ServerConfig()),
        FFields(aEngine.CreateJob(LedgerQuery("LEDGER"))->SelectedFields()) {
    const TOwnedFile file = RunJob(aEngine, "LEDGER", kDistinctRecords);
    for (const test::TRow& row : test::ReadResultFile(file.Path()).FRows) {
      auto& values = FDistinctRows.emplace_back();
      for (std::size_t column = 1; column < row.size(); ++column) {
        values.push_back(Typed(row[column], FFields.GetField(column).FieldType()));
      }
    }
    for (int index = 0; index < kMillion; ++index) FIds.push_back(LedgerId(index));
  }

  TOwnedFile Write() const {
    TOwnedFile file = FConfig.TempFile();
    Insert(file.Path());
    CreateResultIndex(file.Path(), {});
    return file;
  }

 private:
  void Insert(const std::filesystem::path& aFile) const {
    TSqliteDatabase database = OpenResultForWriting(aFile);
    database.Execute(CreateTableSQL(FFields) + "; begin");
    TSqliteStatement insert = database.Prepare(InsertRowSQL(FFields));
    for (int index = 0; index < kMillion; ++index) {
      int parameter = 0;
      insert.BindTextInPlace(++parameter, FIds[index]);
      for (const TValue& value : FDistinctRows[index % kDistinctRecords]) Bind(insert, ++parameter, value);
      insert.BindInteger(++parameter, index);
      insert.BindInteger(++parameter, 0);
      insert.Run();
    }
    database.Execute("commit");
  }

  using TValue = std::variant<std::int64_t, double, std::string>;

  static TValue Typed(const std::string& aText, TFieldType aType) {
    if (aType == ftInteger) return std::stol(aText);
    if (aType == ftFloat) return std::stod(aText);
    return aText;
  }

  static void Bind(TSqliteStatement& aInsert, int aParameter, const TValue& aValue) {
    if (const auto* integer = std::get_if<std::int64_t>(&aValue))
      return aInsert.BindInteger(aParameter, *integer);
    if (const auto* number = std::get_if<double>(&aValue)) return aInsert.BindFloat(aParameter, *number);
    aInsert.BindTextInPlace(aParameter, std::get<std::string>(aValue));
  }

  const TServerConfig& FConfig;
  const TT24Fields FFields;
  std::vector<std::vector<TValue>> FDistinctRows;
  std::vector<std::string> FIds;
};

void RequireSameRows(const TOwnedFile& aOurs, const TOwnedFile& aTheirs) {
  TSqliteDatabase database(aOurs.Path(), TSqliteMode::smReadOnly);
  database.Execute("attach " + QuotedStr(aTheirs.Path().string()) + " as other");
  if (FirstValue(database, "select count(*) from Data natural join other.Data") != std::to_string(kMillion)) {
    throw Exception("The job and the plain writer wrote different rows.");
  }
}

void CompareWithPlainWriter(TTestEngine& aEngine, TReport& aReport) {
  const TPlainWriter writer(aEngine);
  RequireSameRows(RunJob(aEngine, "LEDGER", kMillion), writer.Write());
  const TTimes times = Compare(
      3, [&] { RunJob(aEngine, "LEDGER", kMillion); }, [&] { writer.Write(); });
  fmt::print(stderr, "1,000,000 records: job {:.2f} s, plain inserts {:.2f} s\n", times.FOurs,
             times.FYardstick);
  aReport.AtMost("engine: time of a job of 1,000,000 records / of only inserting its values",
                 times.FOurs / times.FYardstick, 1);
}

void LoadXmlRecords(const test::TPostgres& aPostgres) {
  const test::TMemoryTable table = LedgerTable("LEDGER", kDistinctRecords, "XML");
  std::vector<std::string> rows;
  for (int index = 0; index < kDistinctRecords; ++index) {
    rows.push_back(fmt::format("({}, {})", index, QuotedStr(table.FRecordAt(index).FContent)));
  }
  aPostgres.Execute(
      "create table distinct_record (n int primary key, content text);"
      "insert into distinct_record values " +
      Join(rows, ","));
  aPostgres.Execute(fmt::format(
      "create unlogged table ledger as select 'AC' || (100000000 + i) as recid, content::xml as xmlrecord"
      " from generate_series(0, {}) i join distinct_record on n = i % {}; analyze",
      kXmlRecords - 1, kDistinctRecords));
}

std::string XmlTableQuery() {
  std::vector<std::string> selected;
  std::vector<std::string> declared;
  for (const samples::TColumn& column : SelectedColumns()) {
    const std::string& format = column.FFormat;
    const char* type = format == "I" ? "bigint" : format == "F" ? "float8" : format == "D" ? "date" : "text";
    declared.push_back(fmt::format("{} {} path 'c{}'", column.FName, type, column.FNumber));
    selected.push_back(format.starts_with("D.")
                           ? fmt::format("to_timestamp({0}, 'YYMMDDHH24MI') {0}", column.FName)
                           : column.FName);
  }
  return fmt::format(
      "drop table if exists result; create unlogged table result as select recid, {} from ledger,"
      " xmltable('/row' passing xmlrecord columns {})",
      Join(selected, ", "), Join(declared, ", "));
}

void CompareWithXmlTable(TTestEngine& aEngine, TReport& aReport) {
  const test::TPostgres postgres;
  LoadXmlRecords(postgres);
  const TTimes times = Compare(
      2, [&] { RunJob(aEngine, "XML", kXmlRecords); }, [&] { postgres.Execute(XmlTableQuery()); });

  const std::string check =
      "select count(*) || ' ' || sum(C3) || ' ' || sum(length(C1)) || ' ' || max(C9) from ";
  const TOwnedFile file = RunJob(aEngine, "XML", kXmlRecords);
  TSqliteDatabase ours(file.Path(), TSqliteMode::smReadOnly);
  postgres.Execute(fmt::format("do $$ begin assert ({}result) = {}, 'The two results differ.'; end $$", check,
                               QuotedStr(FirstValue(ours, check + "Data"))));

  fmt::print(stderr, "200,000 XML records: job {:.2f} s, xmltable {:.2f} s\n", times.FOurs, times.FYardstick);
  aReport.AtLeast("engine: speed of a job of 200,000 XML records / of PostgreSQL's xmltable",
                  times.FYardstick / times.FOurs, 10);
}

int Run(const TArguments& /*aArguments*/) {
  TTestEngine engine;
  engine.AddMemorySource(
      "MEM", {LedgerTable("LEDGER", 5 * kMillion, "JBASE"), LedgerTable("XML", kXmlRecords, "XML")});
  TReport report;
  MeasureMemory(engine, report);
  CompareWithPlainWriter(engine, report);
  CompareWithXmlTable(engine, report);
  return report.ExitCode();
}

}  // namespace
}  // namespace dravik::bench

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, dravik::bench::Run);
}
