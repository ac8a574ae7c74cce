#include "driver/odbc/result/result_file.h"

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
  return columns;
}

}  // namespace dravik::driver
