#include "platform/odbc/connection.h"

#include <locale.h>
#include <odbcinst.h>

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "platform/odbc/api.h"
#include "platform/odbc/statement.h"
#include "platform/regex.h"

namespace dravik {
namespace {

// While it connects, the driver manager picks the encoding of narrow text from the thread's locale.
class TUtf8Locale {
 public:
  TUtf8Locale() : FLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)), FPrevious(uselocale(FLocale)) {}
  TUtf8Locale(const TUtf8Locale&) = delete;
  TUtf8Locale& operator=(const TUtf8Locale&) = delete;
  ~TUtf8Locale() {
    uselocale(FPrevious);
    if (FLocale) freelocale(FLocale);
  }

 private:
  locale_t FLocale;
  locale_t FPrevious;
};

// Drivers are spoken to in UTF-16, which no setting can misread, except for these.
struct TDriverHabits {
  std::string_view FName;  // part of the library's file name
  bool FNarrowCalls;
  bool FNarrowValues;
  // The driver's SQLCancel interrupts the whole connection and then frees the statement's result under the
  // feet of the thread that is reading it.
  bool FCancelsUnsafely;
};
constexpr TDriverHabits kDriverHabits[] = {
    {"sqlite", true, true, true},
    {"psqlodbca", true, true, false},
    {"dravik_odbc", false, true, false},
};

TDriverHabits HabitsOf(std::string_view aLibrary) {
  const std::string_view name = aLibrary.substr(aLibrary.rfind('/') + 1);
  for (const TDriverHabits& habits : kDriverHabits) {
    if (ContainsText(name, habits.FName)) return habits;
  }
  return {};
}

constexpr SQLSMALLINT kNameLength = 1024;

// The library that a connection string leads to, by way of its data source and the registered drivers.
std::string LibraryNamedBy(std::string_view aConnectionString) {
  const auto match =
      TRegex(R"((?:^|;)\s*(?:driver|(dsn))=\{?([^;}]*))", roIgnoreCase).Match(aConnectionString);
  if (!match) return {};
  const auto driverOf = [](const std::string& section, const char* file) {
    char driver[kNameLength + 1] = {};
    SQLGetPrivateProfileString(section.c_str(), "Driver", "", driver, kNameLength, file);
    return driver[0] ? std::string(driver) : section;
  };
  const std::string name(match->Group(2));
  return driverOf(match->Group(1).empty() ? name : driverOf(name, "odbc.ini"), "odbcinst.ini");
}

// SQLDataSources and SQLDrivers each give a name and a description at a time.
template <typename TFunction>
std::vector<TOdbcDataSource> ListRegistered(TFunction aNext) {
  const TOdbcHandle environment = TOdbcHandle::NewEnvironment();
  std::vector<TOdbcDataSource> entries;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
    SQLCHAR name[kNameLength + 1] = {};
    SQLCHAR description[kNameLength + 1] = {};
    SQLSMALLINT length = 0;
    if (!environment.Check(aNext(environment.Get(), direction, name, kNameLength, &length, description,
                                 kNameLength, &length))) {
      return entries;
    }
    entries.push_back({FromBuffer(name), FromBuffer(description)});
  }
}

}  // namespace

TOdbcConnection::TOdbcConnection(std::string_view aConnectionString, std::chrono::seconds aLoginTimeout)
    : FEnvironment(TOdbcHandle::NewEnvironment()), FHandle(SQL_HANDLE_DBC, FEnvironment) {
  const TUtf8Locale locale;
  if (aLoginTimeout.count() > 0) {
    SQLSetConnectAttrW(FHandle.Get(), SQL_ATTR_LOGIN_TIMEOUT, AsAttribute(aLoginTimeout.count()), 0);
  }
  // The driver manager would hand a wide connection string to a narrow driver in Latin-1.
  const bool narrow = HabitsOf(LibraryNamedBy(aConnectionString)).FNarrowCalls;
  const SQLRETURN result =
      InWidth(narrow, SQLDriverConnect, SQLDriverConnectW, [&]<typename TChar>(TChar, auto connect) {
        TOdbcArgument<TChar> text(aConnectionString);
        return connect(FHandle.Get(), nullptr, text.Get(), text.Length(), nullptr, 0, nullptr,
                       SQL_DRIVER_NOPROMPT);
      });
  if (narrow) FHandle.SetNarrow();
  if (!FHandle.Check(result)) throw EOdbcError("The ODBC driver declined to connect.", "08001");
  try {
    AdaptToDriver();
  } catch (...) {
    SQLDisconnect(FHandle.Get());
    throw;
  }
}

TOdbcConnection::~TOdbcConnection() {
  FInterrupter.reset();
  if (FInTransaction) SQLEndTran(SQL_HANDLE_DBC, FHandle.Get(), SQL_ROLLBACK);
  SQLDisconnect(FHandle.Get());
}

void TOdbcConnection::AdaptToDriver() {
  SQLWCHAR buffer[kNameLength + 1] = {};
  SQLSMALLINT length = 0;
  SQLGetInfoW(FHandle.Get(), SQL_DRIVER_NAME, buffer, kNameLength, &length);
  const TDriverHabits habits = HabitsOf(FromBuffer(buffer));
  if (habits.FNarrowCalls) FHandle.SetNarrow();
  if (habits.FCancelsUnsafely) FInterrupter.emplace(SQL_HANDLE_STMT, FHandle);
  FNarrowValues = habits.FNarrowValues;
}

void TOdbcConnection::Execute(std::string_view aSql) {
  TOdbcStatement statement(*this);
  statement.Execute(aSql);
  statement.Finish();
}

bool TOdbcConnection::IsDead() const {
  SQLULEN dead = SQL_CD_FALSE;
  return SQL_SUCCEEDED(SQLGetConnectAttrW(FHandle.Get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
         dead == SQL_CD_TRUE;
}

void TOdbcConnection::SetIsolation(TOdbcIsolation aLevel) {
  constexpr std::array kLevels = {SQL_TXN_READ_UNCOMMITTED, SQL_TXN_READ_COMMITTED, SQL_TXN_REPEATABLE_READ,
                                  SQL_TXN_SERIALIZABLE};
  // As the SQL standard allows, a stricter level serves for one that the database lacks.
  for (auto level = static_cast<std::size_t>(aLevel); level < kLevels.size(); ++level) {
    if (SQL_SUCCEEDED(
            SQLSetConnectAttrW(FHandle.Get(), SQL_ATTR_TXN_ISOLATION, AsAttribute(kLevels[level]), 0))) {
      return;
    }
  }
}

void TOdbcConnection::SetReadOnly() {
  SQLSetConnectAttrW(FHandle.Get(), SQL_ATTR_ACCESS_MODE, AsAttribute(SQL_MODE_READ_ONLY), 0);
}

bool TOdbcConnection::SupportsTransactions() const {
  SQLUSMALLINT capability = SQL_TC_NONE;
  SQLGetInfoW(FHandle.Get(), SQL_TXN_CAPABLE, &capability, sizeof capability, nullptr);
  return capability != SQL_TC_NONE;
}

void TOdbcConnection::BeginTransaction() {
  FHandle.Check(SQLSetConnectAttrW(FHandle.Get(), SQL_ATTR_AUTOCOMMIT, AsAttribute(SQL_AUTOCOMMIT_OFF), 0));
  FInTransaction = true;
}

void TOdbcConnection::Commit() {
  EndTransaction(SQL_COMMIT);
}

void TOdbcConnection::Rollback() {
  EndTransaction(SQL_ROLLBACK);
}

// A failure leaves the transaction open: switching back to automatic commits would commit it.
void TOdbcConnection::EndTransaction(short aCompletion) {
  FHandle.Check(SQLEndTran(SQL_HANDLE_DBC, FHandle.Get(), aCompletion));
  FHandle.Check(SQLSetConnectAttrW(FHandle.Get(), SQL_ATTR_AUTOCOMMIT, AsAttribute(SQL_AUTOCOMMIT_ON), 0));
  FInTransaction = false;
}

std::vector<TOdbcDataSource> OdbcDataSources() {
  return ListRegistered(SQLDataSources);
}

std::vector<std::string> OdbcDrivers() {
  std::vector<std::string> names;
  for (TOdbcDataSource& entry : ListRegistered(SQLDrivers)) names.push_back(std::move(entry.FName));
  return names;
}

std::optional<std::string> FindOdbcDriver(std::string_view aPiece) {
  for (const std::string& name : OdbcDrivers()) {
    if (ContainsText(name, aPiece)) return name;
  }
  return std::nullopt;
}

}  // namespace dravik
