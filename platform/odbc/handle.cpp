#include "platform/odbc/handle.h"

#include <algorithm>
#include <utility>

#include "platform/ascii.h"
#include "platform/odbc/api.h"
#include "platform/odbc/error.h"

namespace dravik {
namespace {

struct TDiagnostic {
  std::string FSqlState;
  int FNativeError;
  std::string FText;
};

std::vector<TDiagnostic> ReadDiagnostics(SQLSMALLINT aKind, SQLHANDLE aHandle, bool aNarrow) {
  constexpr SQLSMALLINT kMaxRecords = 1000;
  constexpr SQLSMALLINT kMaxLength = 8000;
  return InWidth(aNarrow, SQLGetDiagRec, SQLGetDiagRecW, [&]<typename TChar>(TChar, auto getRecord) {
    std::vector<TDiagnostic> records;
    for (SQLSMALLINT number = 1; number <= kMaxRecords; ++number) {
      TChar state[SQL_SQLSTATE_SIZE + 1] = {};
      std::vector<TChar> text(kMaxLength + 1);
      SQLINTEGER nativeError = 0;
      SQLSMALLINT length = 0;
      if (!SQL_SUCCEEDED(
              getRecord(aKind, aHandle, number, state, &nativeError, text.data(), kMaxLength, &length))) {
        break;
      }
      records.push_back({FromBuffer(state), nativeError, std::string(Trim(FromBuffer(text.data())))});
    }
    return records;
  });
}

}  // namespace

TOdbcHandle TOdbcHandle::NewEnvironment() {
  SQLHANDLE handle = nullptr;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &handle))) {
    throw EOdbcError("The ODBC driver manager could not be started.", "HY001");
  }
  TOdbcHandle environment(SQL_HANDLE_ENV, handle);
  environment.Check(SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, AsAttribute(SQL_OV_ODBC3), 0));
  return environment;
}

TOdbcHandle::TOdbcHandle(short aKind, const TOdbcHandle& aParent) : FKind(aKind), FNarrow(aParent.FNarrow) {
  aParent.Check(SQLAllocHandle(aKind, aParent.FHandle, &FHandle));
}

TOdbcHandle::TOdbcHandle(TOdbcHandle&& aOther) noexcept
    : FKind(aOther.FKind), FHandle(std::exchange(aOther.FHandle, nullptr)), FNarrow(aOther.FNarrow) {}

TOdbcHandle::~TOdbcHandle() {
  if (FHandle) SQLFreeHandle(FKind, FHandle);
}

bool TOdbcHandle::Check(short aResult) const {
  if (SQL_SUCCEEDED(aResult)) return true;
  if (aResult == SQL_NO_DATA) return false;

  const auto records = ReadDiagnostics(FKind, FHandle, FNarrow);
  if (records.empty()) {
    throw EOdbcError(fmt::format("The ODBC driver failed with code {} and gave no reason.", aResult));
  }
  std::vector<std::string> lines;
  for (const auto& record : records) {
    if (lines.empty() || lines.back() != record.FText) lines.push_back(record.FText);
  }
  // Class 01 is a warning or a printed message that merely came along.
  const auto error = std::ranges::find_if(
      records, [](const TDiagnostic& record) { return !record.FSqlState.starts_with("01"); });
  const TDiagnostic& cause = error == records.end() ? records.front() : *error;
  throw EOdbcError(Join(lines, "\n"), cause.FSqlState, cause.FNativeError);
}

std::vector<std::string> TOdbcHandle::Messages() const {
  std::vector<std::string> texts;
  for (auto& record : ReadDiagnostics(FKind, FHandle, FNarrow)) texts.push_back(std::move(record.FText));
  return texts;
}

}  // namespace dravik
