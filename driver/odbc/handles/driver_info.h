#pragma once

#include <optional>
#include <string>

#include "driver/odbc/base/diagnostics.h"
#include "driver/odbc/base/odbc_buffer.h"
#include "protocol/services/odbc_api.h"

namespace dravik::driver {

// What SQLGetInfo tells of the server behind a connection.
struct TServerFacts {
  TConnectAnswer FAnswer;  // the server's answer to the connection
  std::string FName;       // the host and port that the data source names
};

// SQLGetInfo for the information types that are about this driver and its server, not about SQLite. A text
// is handed over as the standard has it, with the warning in aDiagnostics when it is cut. Nothing, and
// nothing written, for any other type.
std::optional<SQLRETURN> AnswerDriverInfo(SQLUSMALLINT aInfoType, const TServerFacts& aServer,
                                          const TTextBuffer& aValue, SQLSMALLINT* aLength,
                                          TDiagnostics& aDiagnostics);

// Whether aInfoType asks which conversions a type has (SQL_CONVERT_CHAR and the others).
bool IsConversionInfo(SQLUSMALLINT aInfoType);
// The narrow text type's question for a wide one; any other unchanged.
SQLUSMALLINT NarrowConversionInfo(SQLUSMALLINT aInfoType);
// The conversions of the SQLite ODBC driver's answer as this driver has them: a text type converts to every
// text type, and whatever reads as narrow text also reads as wide text, as every text column is described.
// Applications that choose between narrow and wide reading by this answer would otherwise read UTF-8 in
// pieces and decode each piece alone.
SQLUINTEGER WidenConversions(SQLUSMALLINT aInfoType, SQLUINTEGER aConversions);

}  // namespace dravik::driver
