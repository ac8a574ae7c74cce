#include "driver/odbc/handles/driver_functions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace dravik::driver {
namespace {

// What the library exports, which is what the driver manager tells applications; the functions that the
// driver cannot carry out are not exported.
constexpr SQLUSMALLINT kWorking[] = {
    SQL_API_SQLALLOCCONNECT,   SQL_API_SQLALLOCENV,        SQL_API_SQLALLOCHANDLE,
    SQL_API_SQLALLOCSTMT,      SQL_API_SQLBINDCOL,         SQL_API_SQLCANCEL,
    SQL_API_SQLCLOSECURSOR,    SQL_API_SQLCOLATTRIBUTE,    SQL_API_SQLCOLUMNPRIVILEGES,
    SQL_API_SQLCOLUMNS,        SQL_API_SQLCONNECT,         SQL_API_SQLDESCRIBECOL,
    SQL_API_SQLDESCRIBEPARAM,  SQL_API_SQLDISCONNECT,      SQL_API_SQLDRIVERCONNECT,
    SQL_API_SQLENDTRAN,        SQL_API_SQLERROR,           SQL_API_SQLEXECDIRECT,
    SQL_API_SQLEXECUTE,        SQL_API_SQLEXTENDEDFETCH,   SQL_API_SQLFETCH,
    SQL_API_SQLFETCHSCROLL,    SQL_API_SQLFOREIGNKEYS,     SQL_API_SQLFREECONNECT,
    SQL_API_SQLFREEENV,        SQL_API_SQLFREEHANDLE,      SQL_API_SQLFREESTMT,
    SQL_API_SQLGETCONNECTATTR, SQL_API_SQLGETCURSORNAME,   SQL_API_SQLGETDATA,
    SQL_API_SQLGETDESCFIELD,   SQL_API_SQLGETDESCREC,      SQL_API_SQLGETDIAGFIELD,
    SQL_API_SQLGETDIAGREC,     SQL_API_SQLGETENVATTR,      SQL_API_SQLGETFUNCTIONS,
    SQL_API_SQLGETINFO,        SQL_API_SQLGETSTMTATTR,     SQL_API_SQLGETTYPEINFO,
    SQL_API_SQLMORERESULTS,    SQL_API_SQLNATIVESQL,       SQL_API_SQLNUMPARAMS,
    SQL_API_SQLNUMRESULTCOLS,  SQL_API_SQLPARAMOPTIONS,    SQL_API_SQLPREPARE,
    SQL_API_SQLROWCOUNT,       SQL_API_SQLSETCONNECTATTR,  SQL_API_SQLSETCURSORNAME,
    SQL_API_SQLSETENVATTR,     SQL_API_SQLSETPOS,          SQL_API_SQLSETSTMTATTR,
    SQL_API_SQLSTATISTICS,     SQL_API_SQLTABLEPRIVILEGES, SQL_API_SQLTABLES,
    SQL_API_SQLTRANSACT,
};

// The list of SQL_API_ALL_FUNCTIONS has a place for each function of ODBC 2.
constexpr SQLUSMALLINT kOdbc2ListSize = 100;

}  // namespace

void AnswerFunctions(SQLUSMALLINT aFunction, SQLUSMALLINT* aSupported) {
  if (aFunction == SQL_API_ODBC3_ALL_FUNCTIONS) {
    std::memset(aSupported, 0, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * sizeof(SQLUSMALLINT));
    for (const SQLUSMALLINT function : kWorking) aSupported[function >> 4] |= 1U << (function & 0xF);
  } else if (aFunction == SQL_API_ALL_FUNCTIONS) {
    std::fill_n(aSupported, kOdbc2ListSize, SQL_FALSE);
    for (const SQLUSMALLINT function : kWorking) {
      if (function < kOdbc2ListSize) aSupported[function] = SQL_TRUE;
    }
  } else {
    *aSupported = std::ranges::find(kWorking, aFunction) != std::end(kWorking) ? SQL_TRUE : SQL_FALSE;
  }
}

}  // namespace dravik::driver
