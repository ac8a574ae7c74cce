#include "tests/support/sqlite_rows.h"

#include "platform/ascii.h"
#include "platform/sqlite.h"

namespace dravik::test {

std::vector<std::string> QueryLines(const std::filesystem::path& aFile, std::string_view aSql) {
  TSqliteDatabase database(aFile, TSqliteMode::smReadOnly);
  TSqliteStatement statement = database.Prepare(aSql);
  std::vector<std::string> lines;
  while (statement.Step()) {
    std::vector<std::string> values;
    for (int column = 0; column < statement.ColumnCount(); ++column)
      values.emplace_back(statement.Text(column));
    lines.push_back(Join(values, "|"));
  }
  return lines;
}

}  // namespace dravik::test
