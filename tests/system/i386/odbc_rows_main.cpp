// odbc_rows CONNECTION-STRING SQL: prints the rows, with "|" behind each value.
#include "platform/odbc/connection.h"
#include "platform/odbc/statement.h"
#include "platform/program.h"

static_assert(sizeof(void*) == 4);

int main(int aCount, char** aValues) {
  using namespace dravik;
  return RunProgram(aCount, aValues, [](const TArguments& arguments) {
    TOdbcConnection connection(arguments.at(0));
    TOdbcStatement rows(connection);
    rows.Execute(arguments.at(1));
    while (rows.Next()) {
      for (std::size_t column = 0; column < rows.Columns().size(); ++column)
        fmt::print("{}|", rows.Text(column));
      fmt::print("\n");
    }
    return 0;
  });
}
