#include "platform/sqlite.h"

#include <sqlite3.h>

#include <mutex>

namespace dravik {
namespace {

[[noreturn]] void Fail(sqlite3* aDatabase) {
  throw ESqliteError(sqlite3_errmsg(aDatabase));
}

// SQLite takes a null pointer for NULL, whatever the length.
const char* Characters(std::string_view aText) {
  return aText.empty() ? "" : aText.data();
}

std::string TextOrEmpty(const char* aText) {
  return aText != nullptr ? aText : "";
}

}  // namespace

void TSqliteStatement::TFinalize::operator()(sqlite3_stmt* aHandle) const {
  sqlite3_finalize(aHandle);
}

void TSqliteStatement::Check(int aResult) const {
  if (aResult != SQLITE_OK) Fail(sqlite3_db_handle(Handle()));
}

void TSqliteStatement::BindNull(int aParameter) {
  Check(sqlite3_bind_null(Handle(), aParameter));
}

void TSqliteStatement::BindInteger(int aParameter, std::int64_t aValue) {
  Check(sqlite3_bind_int64(Handle(), aParameter, aValue));
}

void TSqliteStatement::BindFloat(int aParameter, double aValue) {
  Check(sqlite3_bind_double(Handle(), aParameter, aValue));
}

void TSqliteStatement::BindText(int aParameter, std::string_view aValue) {
  Check(sqlite3_bind_text64(Handle(), aParameter, Characters(aValue), aValue.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8));
}

void TSqliteStatement::BindBlob(int aParameter, std::string_view aValue) {
  Check(sqlite3_bind_blob64(Handle(), aParameter, Characters(aValue), aValue.size(), SQLITE_TRANSIENT));
}

void TSqliteStatement::BindTextInPlace(int aParameter, std::string_view aValue) {
  Check(sqlite3_bind_text64(Handle(), aParameter, Characters(aValue), aValue.size(), SQLITE_STATIC,
                            SQLITE_UTF8));
}

bool TSqliteStatement::Step() {
  const int result = sqlite3_step(Handle());
  if (result == SQLITE_ROW || result == SQLITE_DONE) return result == SQLITE_ROW;
  const std::string message = sqlite3_errmsg(sqlite3_db_handle(Handle()));
  Reset();
  throw ESqliteError(message);
}

void TSqliteStatement::Reset() {
  sqlite3_reset(Handle());
}

void TSqliteStatement::Run() {
  while (Step()) {
  }
  Reset();
}

int TSqliteStatement::ColumnCount() const {
  return sqlite3_column_count(Handle());
}

std::string TSqliteStatement::ColumnName(int aColumn) const {
  return TextOrEmpty(sqlite3_column_name(Handle(), aColumn));
}

std::string TSqliteStatement::DeclaredType(int aColumn) const {
  return TextOrEmpty(sqlite3_column_decltype(Handle(), aColumn));
}

bool TSqliteStatement::IsNull(int aColumn) const {
  return sqlite3_column_type(Handle(), aColumn) == SQLITE_NULL;
}

std::int64_t TSqliteStatement::Integer(int aColumn) const {
  return sqlite3_column_int64(Handle(), aColumn);
}

double TSqliteStatement::Float(int aColumn) const {
  return sqlite3_column_double(Handle(), aColumn);
}

std::string_view TSqliteStatement::Text(int aColumn) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Handle(), aColumn));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(Handle(), aColumn))};
}

void TSqliteDatabase::TClose::operator()(sqlite3* aHandle) const {
  sqlite3_close_v2(aHandle);
}

TSqliteDatabase::TSqliteDatabase(const std::filesystem::path& aPath, TSqliteMode aMode) {
  // The memory statistics put one lock around every allocation of every thread.
  static std::once_flag configured;
  std::call_once(configured, [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_initialize();
  });

  int flags = SQLITE_OPEN_NOMUTEX;
  flags |= aMode == TSqliteMode::smReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (aMode == TSqliteMode::smCreate) flags |= SQLITE_OPEN_CREATE;
  sqlite3* handle = nullptr;
  const int result = sqlite3_open_v2(aPath.c_str(), &handle, flags, nullptr);
  FHandle.reset(handle);
  if (result != SQLITE_OK) throw ESqliteError("{}: {}", aPath.string(), sqlite3_errstr(result));
}

TSqliteDatabase TSqliteDatabase::InMemory() {
  return TSqliteDatabase(":memory:", TSqliteMode::smCreate);
}

void TSqliteDatabase::Execute(const std::string& aSql) {
  if (sqlite3_exec(Handle(), aSql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(Handle());
}

TSqliteStatement TSqliteDatabase::Prepare(std::string_view aSql) {
  sqlite3_stmt* handle = nullptr;
  const char* text = Characters(aSql);
  const char* rest = nullptr;
  if (sqlite3_prepare_v2(Handle(), text, static_cast<int>(aSql.size()), &handle, &rest) != SQLITE_OK) {
    Fail(Handle());
  }
  TSqliteStatement statement(handle);
  // Not even prepared, since preparing a PRAGMA already carries it out.
  const bool hasMore = aSql.find_first_not_of("; \t\r\n", rest - text) != std::string_view::npos;
  if (handle == nullptr || hasMore) throw ESqliteError("Exactly one statement is expected.");
  return statement;
}

void TSqliteDatabase::Close() {
  if (sqlite3_close(Handle()) != SQLITE_OK) Fail(Handle());
  static_cast<void>(FHandle.release());
}

}  // namespace dravik
