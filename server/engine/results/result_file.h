#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/sqlite.h"

// The format of a result file: a SQLite database with the one table "Data", whose last two columns give the
// order of the rows.
namespace dravik {

class TT24Fields;

inline constexpr std::string_view kOrderingColumns = "_$Index$_, _$Index2$_";

std::string CreateTableSQL(const TT24Fields& aFields);
// One parameter for each field, then the two ordering numbers.
std::string InsertRowSQL(const TT24Fields& aFields);
// Once all rows are in.
void CreateResultIndex(TSqliteDatabase& aDatabase);

// Sets a database of the connection up for bulk writing. It gets no journal and is never synchronised: a file
// whose writing fails is deleted, not repaired.
void ApplyWriteSettings(TSqliteDatabase& aDatabase, std::string_view aSchema = "main");
// The file must exist, and may be empty.
TSqliteDatabase OpenResultForWriting(const std::filesystem::path& aPath);

// While it lives, a stop makes the connection's running and later statements fail.
class TInterruptOnStop {
 public:
  TInterruptOnStop(TSqliteDatabase& aDatabase, std::stop_token aStop);
  TInterruptOnStop(const TInterruptOnStop&) = delete;
  TInterruptOnStop& operator=(const TInterruptOnStop&) = delete;
  ~TInterruptOnStop();

 private:
  TSqliteDatabase& FDatabase;
  std::stop_token FStop;
};

}  // namespace dravik
