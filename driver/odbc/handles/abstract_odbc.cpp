#include "driver/odbc/handles/abstract_odbc.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "driver/odbc/sqlite/wide_calls.h"

namespace dravik::driver {
namespace {

constexpr std::string_view kMessagePrefix = "[Ostrel Systems][Dravik ODBC Driver] ";

SQLRETURN HandOut(const std::optional<TOdbcError>& aError, std::string_view aPrefix,
                  const TDiagRecBuffers& aBuffers) {
  if (!aError) {
    Store(aBuffers.FTextLength, 0);
    return SQL_NO_DATA;
  }
  CopyToOdbcBuffer(aError->FSQLState, TTextBuffer::InCharacters(aBuffers.FState, SQL_SQLSTATE_SIZE + 1));
  Store(aBuffers.FNativeError, aError->FNativeError);
  // The whole length, so that an application can make room for the rest and ask again.
  const TCopiedText message = CopyToOdbcBuffer(std::string(aPrefix) + aError->FMessage, aBuffers.FMessage);
  Store(aBuffers.FTextLength, std::min<SQLLEN>(message.FFullLength, std::numeric_limits<SQLSMALLINT>::max()));
  return message.FTruncated || !aBuffers.FMessage.FData ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

std::optional<std::string_view> RecordField(const TOdbcError& aError, SQLSMALLINT aField) {
  switch (aField) {
    case SQL_DIAG_SQLSTATE:
      return aError.FSQLState;
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
      return aError.FSQLState.starts_with("IM") ? "ODBC 3.0" : "ISO 9075";
    case SQL_DIAG_CONNECTION_NAME:
      return "";
    case SQL_DIAG_SERVER_NAME:
      return "T24";
    default:
      return std::nullopt;
  }
}

}  // namespace

SQLRETURN TAbstractOdbc::SQLGetDiagRecW(SQLSMALLINT aRecord, const TDiagRecBuffers& aBuffers) {
  if (aRecord < 1) return SQL_ERROR;
  if (FDiagnostics.GetErrorCount() > 0)
    return HandOut(FDiagnostics.GetOdbcError(aRecord - 1), kMessagePrefix, aBuffers);
  return HandOut(aRecord == 1 ? SQLiteRecord() : std::nullopt, "", aBuffers);
}

SQLRETURN TAbstractOdbc::SQLGetDiagFieldW(SQLSMALLINT aRecord, SQLSMALLINT aField, const TTextBuffer& aValue,
                                          SQLSMALLINT* aLength) {
  if (FDiagnostics.GetErrorCount() == 0) return ForwardDiagField(aRecord, aField, aValue, aLength);

  if (aField == SQL_DIAG_CURSOR_ROW_COUNT || aField == SQL_DIAG_ROW_NUMBER || aField == SQL_DIAG_ROW_COUNT) {
    if (aField != SQL_DIAG_ROW_COUNT && GetSQLiteHandle().Type() != SQL_HANDLE_STMT) return SQL_ERROR;
    StoreAs<SQLLEN>(aValue.FData, aField == SQL_DIAG_ROW_NUMBER ? SQL_ROW_NUMBER_UNKNOWN : 0);
    return SQL_SUCCESS;
  }
  if (aRecord < 1) return SQL_ERROR;
  const std::optional<TOdbcError> error = FDiagnostics.GetOdbcError(aRecord - 1);
  const auto text = error ? RecordField(*error, aField) : std::nullopt;
  if (!text) return SQL_NO_DATA;
  const TCopiedText copied = CopyToOdbcBuffer(*text, aValue);
  Store(aLength, copied.FFullLength);
  return copied.FTruncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN TAbstractOdbc::ForwardDiagField(SQLSMALLINT aRecord, SQLSMALLINT aField, const TTextBuffer& aValue,
                                          SQLSMALLINT* aLength) {
  if (aField == SQL_DIAG_CURSOR_ROW_COUNT || aField == SQL_DIAG_ROW_COUNT) {
    const TSqliteHandle& handle = GetSQLiteHandle();
    return SqliteOdbc().SQLGetDiagField(handle.Type(), handle.Get(), aRecord, aField,
                                        TNumberBuffer(aValue.FData).Get(), 0, nullptr);
  }
  const std::optional<TOdbcError> error = SQLiteRecord();
  if (aField == SQL_DIAG_NUMBER) {
    StoreAs<SQLINTEGER>(aValue.FData, error ? 1 : 0);
    return SQL_SUCCESS;
  }
  if (!error || aRecord != 1) return SQL_NO_DATA;
  if (aField == SQL_DIAG_NATIVE) {
    StoreAs<SQLINTEGER>(aValue.FData, error->FNativeError);
    return SQL_SUCCESS;
  }
  const auto text = aField == SQL_DIAG_MESSAGE_TEXT ? error->FMessage : RecordField(*error, aField);
  if (!text) return SQL_NO_DATA;
  const TCopiedText copied = CopyToOdbcBuffer(*text, aValue);
  Store(aLength, copied.FFullLength);
  return copied.FTruncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

std::optional<TOdbcError> TAbstractOdbc::SQLiteRecord() {
  if (auto error = GetSQLiteHandle().TakeDiagnostic()) FDiagnostics.SetForwarded(std::move(error));
  return FDiagnostics.GetForwarded();
}

SQLRETURN TAbstractOdbc::SQLErrorW(const TDiagRecBuffers& aBuffers) {
  const int last = FDiagnostics.GetErrorCount() - 1;
  const SQLRETURN result = last < 0 ? HandOut(SQLiteRecord(), "", aBuffers)
                                    : HandOut(FDiagnostics.GetOdbcError(last), kMessagePrefix, aBuffers);
  FDiagnostics.DeleteError(last);
  FDiagnostics.SetForwarded(std::nullopt);
  return result;
}

}  // namespace dravik::driver
