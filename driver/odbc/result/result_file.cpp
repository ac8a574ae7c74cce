#include "driver/odbc/result/result_file.h"

#include <cstdint>
#include <limits>

#include "platform/ascii.h"
#include "platform/sqlite.h"
#include "server/foundation/sys_log.h"

namespace dravik::driver {
namespace {

void DropOrderingColumns(std::vector<TFileColumn>& aColumns) {
  const std::size_t count = aColumns.size();
  if (count >= 2 && aColumns[count - 2].FName == "_$Index$_" && aColumns[count - 1].FName == "_$Index2$_") {
    aColumns.resize(count - 2);
  }
}

// An SQL expression for the index of a row's first integer that is too wide for its column as known so far;
// empty when no such column is left.
std::string FirstWideColumn(const std::vector<TFileColumn>& aColumns) {
  std::string cases;
  for (std::size_t i = 0; i < aColumns.size(); ++i) {
    if (aColumns[i].FNeeds64Bits || !SameText(aColumns[i].FDeclaredType, "integer")) continue;
    cases += fmt::format(" when {} not between -2147483648 and 2147483647 then {}",
                         QuotedStr(aColumns[i].FName, '"'), i);
  }
  return cases.empty() ? cases : "case" + cases + " end";
}

// One pass over the table, in which a column is looked at only until it has shown a wide value.
void FindWideColumns(TSqliteDatabase& aDatabase, std::vector<TFileColumn>& aColumns) {
  std::int64_t row = std::numeric_limits<std::int64_t>::min();
  for (std::string wide = FirstWideColumn(aColumns); !wide.empty(); wide = FirstWideColumn(aColumns)) {
    TSqliteStatement search = aDatabase.Prepare(
        fmt::format("select _rowid_, {0} from Data where _rowid_ >= ? and {0} not null limit 1", wide));
    search.BindInteger(1, row);
    if (!search.Step()) return;
    row = search.Integer(0);
    aColumns.at(static_cast<std::size_t>(search.Integer(1))).FNeeds64Bits = true;
  }
}

}  // namespace

TResultFile::~TResultFile() {
  if (DeleteFile(FFile.Release())) GlobalSysLog().Save("File on client deleted.");
}

std::vector<TFileColumn> TResultFile::ReadColumns() const {
  TSqliteDatabase database(Path(), TSqliteMode::smReadOnly);
  const TSqliteStatement all = database.Prepare("select * from Data");
  std::vector<TFileColumn> columns;
  for (int i = 0; i < all.ColumnCount(); ++i) columns.push_back({all.ColumnName(i), all.DeclaredType(i)});
  DropOrderingColumns(columns);
  FindWideColumns(database, columns);
  return columns;
}

}  // namespace dravik::driver
