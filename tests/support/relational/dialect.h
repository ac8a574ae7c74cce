#pragma once

#include <string>
#include <string_view>

#include "platform/sqlite.h"

// The few forms of Oracle's and SQL Server's SQL that the providers use, mapped onto SQLite. Each dialect
// gets its own forms only, so the other's are errors, as they would be. Each converts as its database does
// where the providers' statements need it: a text beside a number, a quotient, an empty element in value().
// What they cannot do: SQL Server's default collation is modelled by SQLite's NOCASE, which folds ASCII
// alone and orders by code, not by language; its code page is taken as Latin-1; Oracle's NLS_SORT is always
// binary; XQuery is evaluated as XPath 1.0 is, so a path that compares an element with a number does not
// fail on a value that is none.
namespace dravik::test {

enum class TDialect { dOracle, dSqlServer };

// The functions that the translated statements call. They evaluate the XPath on the record.
void AddDialectFunctions(TDialect aDialect, TSqliteDatabase& aDatabase);

// A block "begin S.p(1, 'a'); end;" becomes "select 'p', 1, 'a'".
std::string TranslateToSqlite(TDialect aDialect, std::string_view aSql);

}  // namespace dravik::test
