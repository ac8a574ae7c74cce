// An application that frees its statement and closes its connection only after main has returned.

#include <optional>

#include "platform/odbc/statement.h"
#include "platform/program.h"

namespace {

std::optional<dravik::TOdbcConnection> connection;
std::optional<dravik::TOdbcStatement> statement;

}  // namespace

int main(int aCount, char** aValues) {
  return dravik::RunProgram(aCount, aValues, [](const dravik::TArguments& arguments) {
    statement.emplace(connection.emplace(arguments.at(0))).Execute("select _ID from FBNK_SECTOR");
    return statement->Next() ? 0 : 1;
  });
}
