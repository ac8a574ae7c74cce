#include "server/engine/results/result_file.h"

#include <sqlite3.h>

#include "platform/ascii.h"
#include "server/model/t24_fields.h"

namespace dravik {
namespace {

constexpr int kCachePages = 10'000;
// Where no page is needed twice, using a few again and again is faster than getting new memory for each.
constexpr int kSinglePassCachePages = 64;

void ApplyWriteSettings(TSqliteDatabase& aDatabase, std::string_view aSchema, int aCachePages) {
  aDatabase.Execute(
      fmt::format("pragma {0}.page_size = 4096; pragma {0}.cache_size = {1}; pragma {0}.synchronous = off;"
                  "pragma {0}.locking_mode = exclusive; pragma {0}.journal_mode = off;"
                  "pragma {0}.secure_delete = off",
                  aSchema, aCachePages));
}

}  // namespace

std::string CreateTableSQL(const TT24Fields& aFields) {
  std::string columns;
  for (const TT24Field& field : aFields.AsList()) {
    columns += fmt::format("{} {},", QuotedStr(field.Name(), '"'), field.SQLiteType());
  }
  return fmt::format("create table Data ({}_$Index$_ INTEGER NOT NULL, _$Index2$_ INTEGER NOT NULL)",
                     columns);
}

std::string InsertRowSQL(const TT24Fields& aFields) {
  std::string parameters = "?,?";
  for (std::size_t column = 0; column < aFields.Count(); ++column) parameters += ",?";
  return fmt::format("insert into Data values({})", parameters);
}

TSqliteDatabase OpenResultForWriting(const std::filesystem::path& aPath) {
  TSqliteDatabase database(aPath, TSqliteMode::smReadWrite);
  ApplyWriteSettings(database, "main", kCachePages);
  return database;
}

TSqliteDatabase OpenScratchDatabase() {
  TSqliteDatabase database = TSqliteDatabase::InMemory();
  ApplyWriteSettings(database, "main", kCachePages);
  return database;
}

void AttachResult(TSqliteDatabase& aDatabase, const std::filesystem::path& aPath) {
  TSqliteStatement attach = aDatabase.Prepare("attach database ? as res");
  attach.BindText(1, aPath.string());
  attach.Run();
  // An attached file inherits none of the connection's settings.
  ApplyWriteSettings(aDatabase, "res", kSinglePassCachePages);
}

void CreateResultIndex(const std::filesystem::path& aPath, const std::stop_token& aStop) {
  // SQLite sorts in as much memory as the main database may cache. Attached to a scratch database, the file
  // gets that memory for its sort without as much again for pages that are read only once.
  TSqliteDatabase database = OpenScratchDatabase();
  AttachResult(database, aPath);
  const TInterruptOnStop interrupt(database, aStop);
  database.Execute(fmt::format("create index res.PK on Data ({})", kOrderingColumns));
  database.Close();
}

// Asking is surer than sqlite3_interrupt, which is lost when it comes between two statements.
TInterruptOnStop::TInterruptOnStop(TSqliteDatabase& aDatabase, std::stop_token aStop)
    : FDatabase(aDatabase), FStop(std::move(aStop)) {
  // A few rows: on a slow disk, a merge that was stopped writes at most about one page more.
  constexpr int kInstructionsBetweenLooks = 100;
  sqlite3_progress_handler(
      FDatabase.Handle(), kInstructionsBetweenLooks,
      [](void* stop) { return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0; }, &FStop);
}

TInterruptOnStop::~TInterruptOnStop() {
  if (FDatabase.Handle()) sqlite3_progress_handler(FDatabase.Handle(), 0, nullptr, nullptr);
}

}  // namespace dravik
