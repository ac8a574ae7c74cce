#pragma once

#include <sqlext.h>

#include <string_view>

// Numbers into the application's C types. The SQLite ODBC driver's own conversions wrap around in silence.
namespace dravik::driver {

// The SQLSTATE that a value's transfer ended with; empty when it arrived whole and unchanged.
using TOutcome = std::string_view;

struct TNumberType {
  // Null for a C type that is no number.
  static const TNumberType* Find(SQLSMALLINT aCType);

  SQLSMALLINT FCType;
  SQLLEN FSize;
  // Writes nothing, and gives "22003", when the type is too small for the number; "22018" when the text is
  // none; "01S07" when a fraction is dropped. aTarget may be null.
  TOutcome (*FConvert)(std::string_view aText, SQLPOINTER aTarget);
};

}  // namespace dravik::driver
