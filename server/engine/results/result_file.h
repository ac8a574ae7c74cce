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

// These set a database up for bulk writing. It gets no journal and is never synchronised: a file whose
// writing fails is deleted, not repaired. A file must exist, and may be empty.
TSqliteDatabase OpenResultForWriting(const std::filesystem::path& aPath);
TSqliteDatabase OpenScratchDatabase();
// As "res", for one pass over it.
void AttachResult(TSqliteDatabase& aDatabase, const std::filesystem::path& aPath);

// Once all rows are in, and no connection has the file open. A stop makes this raise.
void CreateResultIndex(const std::filesystem::path& aPath, const std::stop_token& aStop);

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
