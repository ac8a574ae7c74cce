#pragma once

#include <sqlext.h>

namespace dravik::driver {

// SQLGetFunctions: the functions that do what the standard says, not those that are only exported to refuse
// or to succeed without doing anything. aSupported takes one value, or the whole list for
// SQL_API_ALL_FUNCTIONS and SQL_API_ODBC3_ALL_FUNCTIONS.
void AnswerFunctions(SQLUSMALLINT aFunction, SQLUSMALLINT* aSupported);

}  // namespace dravik::driver
