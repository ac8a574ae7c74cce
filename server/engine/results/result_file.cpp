#include "server/engine/results/result_file.h"

#include <sqlite3.h>

#include "platform/ascii.h"
#include "server/model/t24_fields.h"

namespace dravik {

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

void CreateResultIndex(TSqliteDatabase& aDatabase) {
  aDatabase.Execute(fmt::format("create index PK on Data ({})", kOrderingColumns));
}

void ApplyWriteSettings(TSqliteDatabase& aDatabase, std::string_view aSchema) {
  aDatabase.Execute(
      fmt::format("pragma {0}.page_size = 4096; pragma {0}.cache_size = 10000; pragma {0}.synchronous = off;"
                  "pragma {0}.locking_mode = exclusive; pragma {0}.journal_mode = off",
                  aSchema));
}

TSqliteDatabase OpenResultForWriting(const std::filesystem::path& aPath) {
  TSqliteDatabase database(aPath, TSqliteMode::smReadWrite);
  ApplyWriteSettings(database);
  return database;
}

// Asking is surer than sqlite3_interrupt, which is lost when it comes between two statements.
TInterruptOnStop::TInterruptOnStop(TSqliteDatabase& aDatabase, std::stop_token aStop)
    : FDatabase(aDatabase), FStop(std::move(aStop)) {
  constexpr int kInstructionsBetweenLooks = 10'000;
  sqlite3_progress_handler(
      FDatabase.Handle(), kInstructionsBetweenLooks,
      [](void* stop) { return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0; }, &FStop);
}

TInterruptOnStop::~TInterruptOnStop() {
  if (FDatabase.Handle()) sqlite3_progress_handler(FDatabase.Handle(), 0, nullptr, nullptr);
}

}  // namespace dravik
