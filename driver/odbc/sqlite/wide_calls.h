#pragma once

#include <functional>
#include <string_view>

#include "driver/odbc/base/diagnostics.h"
#include "driver/odbc/base/odbc_buffer.h"

// The adapter between an application's "W" call and the SQLite ODBC driver's narrow one.
namespace dravik::driver {

// Which identifiers of a function stand for a text. All other values pass through unchanged.
bool IsTextInfo(SQLUSMALLINT aInfoType);
bool IsTextConnectAttribute(SQLINTEGER aAttribute);
bool IsTextColumnAttribute(SQLUSMALLINT aField);

// The buffer for a number: the application's, or a spare one when it gave none. That driver does not survive
// every null pointer.
class TNumberBuffer {
 public:
  explicit TNumberBuffer(SQLPOINTER aBuffer) : FBuffer(aBuffer) {}
  SQLPOINTER Get() { return FBuffer ? FBuffer : &FSpare; }

 private:
  SQLPOINTER FBuffer;
  SQLUBIGINT FSpare = 0;
};

// Makes a narrow call that writes a NUL-terminated text into the given buffer of the given size.
using TNarrowCall = std::function<SQLRETURN(SQLCHAR* aBuffer, SQLSMALLINT aSize)>;

// The whole answer of aCall, however small the application's buffer is: the length in UTF-16 cannot be told
// from a part of the UTF-8.
SQLRETURN ReadNarrowText(const TNarrowCall& aCall, std::string& aText);

// Hands a text over as the standard has it: the length is the whole text's, and a cut is a warning.
template <typename TLength>
SQLRETURN AnswerText(std::string_view aText, const TTextBuffer& aBuffer, TLength* aLength,
                     TDiagnostics& aDiagnostics) {
  const TCopiedText copied = CopyToOdbcBuffer(aText, aBuffer);
  Store(aLength, copied.FFullLength);
  return aDiagnostics.ReportTruncation(copied.FTruncated);
}

template <typename TLength>
SQLRETURN ForwardText(const TNarrowCall& aCall, const TTextBuffer& aBuffer, TLength* aLength,
                      TDiagnostics& aDiagnostics) {
  std::string text;
  const SQLRETURN result = ReadNarrowText(aCall, text);
  return SQL_SUCCEEDED(result) ? AnswerText(text, aBuffer, aLength, aDiagnostics) : result;
}

}  // namespace dravik::driver
