#pragma once

#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>

#include "driver/odbc/result/number_conversion.h"

// Dates and times into the application's structures. The SQLite ODBC driver's own conversion makes a time of
// any number, and a date of whatever digits it finds in a text.
namespace dravik::driver {

// The size of the C type's structure; 0 for a C type that is no date or time.
SQLLEN DateTimeSize(SQLSMALLINT aCType);

// Whether a column of that SQL type holds dates, or dates and times, which no number stands for.
bool HoldsDatesOrTimes(SQLSMALLINT aSqlType);

// Writes aText, the value of a column of aSqlType, into aTarget (which may be null) as the date or time
// structure of aCType. A text column's value must be written as the standard writes dates and times
// ("2024-06-28", "12:05:07", "2024-06-28 12:05:07.5", or with "T" between date and time). "07006" for a
// column that holds no dates, or no times, and "22018" for a text that is none; "01S07" when a time, or a
// fraction of a second, is dropped.
TOutcome ToDateTime(std::string_view aText, SQLSMALLINT aSqlType, SQLSMALLINT aCType, SQLPOINTER aTarget);

// The standard's text of a value of a date column ("2024-06-28") or of a date and time column
// ("2024-06-28 12:05:07", with the fraction of a second after a "." when there is one), whichever way the
// file writes it; nothing for a value that is no such date, which then stands as it is.
std::optional<std::string> DateTimeText(std::string_view aText, SQLSMALLINT aSqlType);

}  // namespace dravik::driver
