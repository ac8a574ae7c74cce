#pragma once

#include <string>
#include <string_view>

#include "platform/sqlite.h"

// The few forms of Oracle's and SQL Server's SQL that the providers use, mapped onto SQLite. Each dialect
// gets its own forms only, so the other's are errors, as they would be.
namespace dravik::test {

enum class TDialect { dOracle, dSqlServer };

// The functions that the translated statements call. They evaluate the XPath on the record.
void AddDialectFunctions(TDialect aDialect, TSqliteDatabase& aDatabase);

// A block "begin S.p(1, 'a'); end;" becomes "select 'p', 1, 'a'".
std::string TranslateToSqlite(TDialect aDialect, std::string_view aSql);

}  // namespace dravik::test
