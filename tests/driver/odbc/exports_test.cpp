// The library's own entry points, without a driver manager to check the arguments first.

#include <dlfcn.h>
#include <odbcinst.h>

#include <array>

#include "driver/odbc/base/odbc_buffer.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/odbc_installer.h"
#include "tests/driver/odbc/driver_test.h"
#include "tests/support/child_process.h"

namespace dravik::test {
namespace {

using namespace std::string_view_literals;
using driver::FromOdbcText;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Calls an entry point with aHandle, and zero or null for everything else.
template <typename... TRest>
SQLRETURN CallEmpty(SQLRETURN (*aFunction)(SQLHANDLE, TRest...), SQLHANDLE aHandle) {
  return aFunction(aHandle, TRest{}...);
}

class Exports : public TDriverTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(DRIVER(SQLAllocEnv)(&FEnv), SQL_SUCCESS);
    ASSERT_EQ(DRIVER(SQLAllocConnect)(FEnv, &FDbc), SQL_SUCCESS);
    ASSERT_EQ(DRIVER(SQLConnectW)(FDbc, TWide("Bank"), SQL_NTS, nullptr, 0, nullptr, 0), SQL_SUCCESS);
    ASSERT_EQ(DRIVER(SQLAllocStmt)(FDbc, &FStmt), SQL_SUCCESS);
  }

  // In the wrong order: each handle keeps its parent alive.
  void TearDown() override {
    FServer.TakeCalls();
    DRIVER(SQLFreeEnv)(FEnv);
    DRIVER(SQLFreeConnect)(FDbc);
    EXPECT_THAT(FServer.TakeCalls(), testing::IsEmpty());
    DRIVER(SQLFreeStmt)(FStmt, SQL_DROP);
    EXPECT_THAT(FServer.TakeCalls(), testing::Contains(kDisconnectCall));
  }

  // "result state message length"
  std::string Record(SQLSMALLINT aNumber, SQLSMALLINT aSize = 200) const {
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 200> message{};
    SQLSMALLINT length = -1;
    const SQLRETURN result = DRIVER(SQLGetDiagRecW)(SQL_HANDLE_STMT, FStmt, aNumber, state.data(), nullptr,
                                                    message.data(), aSize, &length);
    return fmt::format("{} {} {} {}", result, FromOdbcText(state.data()), FromOdbcText(message.data()),
                       length);
  }

  std::string Field(SQLSMALLINT aField) const {
    std::array<SQLWCHAR, 100> text{};
    const SQLRETURN result =
        DRIVER(SQLGetDiagFieldW)(SQL_HANDLE_STMT, FStmt, 1, aField, text.data(), sizeof text, nullptr);
    return result == SQL_SUCCESS ? FromOdbcText(text.data()) : std::to_string(result);
  }

  TTexts TakeErrors() const {
    TTexts states;
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 200> message{};
    while (states.size() < 9 && DRIVER(SQLErrorW)(nullptr, nullptr, FStmt, state.data(), nullptr,
                                                  message.data(), message.size(), nullptr) != SQL_NO_DATA) {
      states.push_back(FromOdbcText(state.data()));
    }
    return states;
  }

  SQLHENV FEnv = nullptr;
  SQLHDBC FDbc = nullptr;
  SQLHSTMT FStmt = nullptr;
};

TEST(Library, ExportsItsEntryPointsOnlyAndLoadsNeitherManagerNorToolkit) {
  const std::string symbols =
      RunCommand({{"nm", "-D", "--defined-only", "--format=just-symbols", BuiltDriver()}}).FOutput;
  const auto names = Split(Trim(symbols), '\n');
  EXPECT_EQ(names.size(), 62U);
  for (const std::string_view name : names)
    EXPECT_TRUE(name.starts_with("SQL") || name.starts_with("Config")) << name;

  EXPECT_THAT(RunCommand({{"readelf", "-d", BuiltDriver()}}).FOutput,
              AllOf(HasSubstr("libodbcinst"), Not(HasSubstr("libodbc.so")), Not(HasSubstr("Qt")),
                    Not(HasSubstr("sqlite3odbc"))));
  // A call of one entry point by another would show as a relocation.
  const std::string relocations = RunCommand({{"readelf", "-rW", BuiltDriver()}}).FOutput;
  for (const std::string_view name : names)
    EXPECT_EQ(relocations.find(fmt::format(" {} ", name)), std::string::npos) << name;
}

TEST_F(Exports, OwnRecordsAreReadWithoutBeingRemoved) {
  EXPECT_EQ(DRIVER(SQLSetStmtAttrW)(FStmt, SQL_ATTR_USE_BOOKMARKS, Attribute(SQL_UB_ON), 0), SQL_ERROR);
  EXPECT_EQ(Record(1), "0 HYC00 [Ostrel Systems][Dravik ODBC Driver] Optional feature not implemented 69");
  EXPECT_EQ(Record(1, 10), "1 HYC00 [Ostrel S 69");
  EXPECT_EQ(Record(1, 0), "1 HYC00  69");
  EXPECT_EQ(Record(2), "100   0");
  EXPECT_EQ(Record(0), "-1   -1");
  EXPECT_EQ(Field(SQL_DIAG_SERVER_NAME), "T24");
  EXPECT_EQ(Field(SQL_DIAG_CLASS_ORIGIN), "ISO 9075");
  EXPECT_EQ(Field(SQL_DIAG_MESSAGE_TEXT), "100");
  SQLLEN row = 0;
  EXPECT_EQ(DRIVER(SQLGetDiagFieldW)(SQL_HANDLE_STMT, FStmt, 0, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr),
            SQL_SUCCESS);
  EXPECT_EQ(row, SQL_ROW_NUMBER_UNKNOWN);

  EXPECT_EQ(CallEmpty(DRIVER(SQLBindCol), FStmt), SQL_ERROR);
  EXPECT_THAT(TakeErrors(), ElementsAre("07009"));
}

TEST_F(Exports, WithoutOwnRecordsSQLitesAreHandedOut) {
  EXPECT_EQ(DRIVER(SQLSetStmtAttrW)(FStmt, 7777, nullptr, 0), SQL_ERROR);
  for (int time = 0; time < 2; ++time) EXPECT_EQ(Record(1), "0 IM001 not supported 13");
  EXPECT_EQ(Field(SQL_DIAG_MESSAGE_TEXT), "not supported");
  EXPECT_THAT(TakeErrors(), ElementsAre("IM001"));
}

TEST_F(Exports, TheEnvironmentsVersionGovernsSQLite) {
  for (const SQLULEN version : {SQL_OV_ODBC2, SQL_OV_ODBC3}) {
    DRIVER(SQLSetEnvAttr)(FEnv, SQL_ATTR_ODBC_VERSION, Attribute(version), 0);
    SQLUINTEGER answer = 0;
    DRIVER(SQLGetEnvAttr)(FEnv, SQL_ATTR_ODBC_VERSION, &answer, 0, nullptr);
    EXPECT_EQ(answer, version);
  }
}

TEST_F(Exports, NullHandlesAndBuffersDoNoHarm) {
  FServer.Play({.FFiles = {ResultFile("T text, D date", "('a', '2020-02-29')")},
                .FDescriptionFile = ResultFile("T text")});
  // clang-format off
#define CHECK(handle, name) \
  EXPECT_EQ(CallEmpty(DRIVER(name), nullptr), SQL_INVALID_HANDLE) << #name; \
  EXPECT_NE(CallEmpty(DRIVER(name), handle), SQL_INVALID_HANDLE) << #name
  CHECK(FEnv, SQLGetEnvAttr); CHECK(FEnv, SQLSetEnvAttr); CHECK(FDbc, SQLConnectW);
  CHECK(FDbc, SQLDriverConnectW); CHECK(FDbc, SQLGetConnectAttrW); CHECK(FDbc, SQLSetConnectAttrW);
  CHECK(FDbc, SQLGetFunctions); CHECK(FDbc, SQLGetInfoW);
  CHECK(FDbc, SQLNativeSqlW); CHECK(FStmt, SQLGetData); CHECK(FStmt, SQLFetch); CHECK(FStmt, SQLSetPos);
  CHECK(FStmt, SQLCancel); CHECK(FStmt, SQLCloseCursor); CHECK(FStmt, SQLTablesW); CHECK(FStmt, SQLColumnsW);
  CHECK(FStmt, SQLStatisticsW); CHECK(FStmt, SQLGetTypeInfoW); CHECK(FStmt, SQLTablePrivilegesW);
  CHECK(FStmt, SQLPrepareW); CHECK(FStmt, SQLExecute); CHECK(FStmt, SQLExecDirectW);
  CHECK(FStmt, SQLNumResultCols); CHECK(FStmt, SQLDescribeColW); CHECK(FStmt, SQLColAttributeW);
  CHECK(FStmt, SQLColAttributesW); CHECK(FStmt, SQLRowCount); CHECK(FStmt, SQLNumParams);
  CHECK(FStmt, SQLDescribeParam); CHECK(FStmt, SQLGetStmtAttrW); CHECK(FStmt, SQLSetStmtAttrW);
  CHECK(FStmt, SQLGetCursorNameW); CHECK(FStmt, SQLSetCursorNameW); CHECK(FStmt, SQLParamOptions);
  CHECK(FStmt, SQLExtendedFetch); CHECK(FStmt, SQLFetchScroll); CHECK(FStmt, SQLMoreResults);
  CHECK(FStmt, SQLFreeStmt);
#undef CHECK
  // clang-format on

  ASSERT_EQ(DRIVER(SQLExecDirectW)(FStmt, TWide("select a"), SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(DRIVER(SQLExtendedFetch)(FStmt, SQL_FETCH_NEXT, 0, nullptr, nullptr), SQL_SUCCESS);
  for (SQLSMALLINT number = -30; number < 1300; ++number) {
    const auto type = static_cast<SQLUSMALLINT>(number);
    for (const SQLUSMALLINT column : {1, 2}) DRIVER(SQLGetData)(FStmt, column, number, nullptr, 10, nullptr);
    DRIVER(SQLColAttributeW)(FStmt, 1, type, nullptr, 10, nullptr, nullptr);
    DRIVER(SQLColAttributesW)(FStmt, 1, type, nullptr, 10, nullptr, nullptr);
    DRIVER(SQLGetStmtAttrW)(FStmt, number, nullptr, 10, nullptr);
    DRIVER(SQLGetDiagFieldW)(SQL_HANDLE_ENV, FEnv, 1, number, nullptr, 10, nullptr);
    DRIVER(SQLGetEnvAttr)(FEnv, number, nullptr, 10, nullptr);
    DRIVER(SQLGetInfoW)(FDbc, type, nullptr, 10, nullptr);
    DRIVER(SQLGetConnectAttrW)(FDbc, number, nullptr, 10, nullptr);
  }

  for (const SQLINTEGER kind : {SQL_ATTR_APP_ROW_DESC, SQL_ATTR_IMP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC}) {
    SQLHDESC descriptor = nullptr;
    DRIVER(SQLGetStmtAttrW)(FStmt, kind, &descriptor, 0, nullptr);
    for (SQLSMALLINT number = -30; number < 1300; ++number) {
      for (const SQLSMALLINT record : {0, 1, 3}) {
        DRIVER(SQLGetDescFieldW)(descriptor, record, number, nullptr, 10, nullptr);
      }
    }
    EXPECT_EQ(CallEmpty(DRIVER(SQLGetDescRecW), descriptor), SQL_ERROR);
    EXPECT_EQ(DRIVER(SQLGetDiagRecW)(SQL_HANDLE_DESC, descriptor, 1, nullptr, nullptr, nullptr, 0, nullptr),
              SQL_SUCCESS_WITH_INFO);
  }
  EXPECT_EQ(DRIVER(SQLAllocHandle)(SQL_HANDLE_STMT, FDbc, nullptr), SQL_ERROR);
  EXPECT_EQ(DRIVER(SQLFreeHandle)(SQL_HANDLE_STMT, nullptr), SQL_INVALID_HANDLE);
  EXPECT_EQ(CallEmpty(DRIVER(SQLDisconnect), nullptr), SQL_INVALID_HANDLE);
}

TEST_F(Exports, ConfigDSNRemovesADataSourceAndNeedsAWindowToAddOne) {
  FOdbc.AddDataSource("Sales", "srv1:888");
  FOdbc.AddDataSource("Zürich", "srv1:888");
  const std::string before = ReadFile(FOdbc.UserFile());
  EXPECT_TRUE(DRIVER(ConfigDSN)(nullptr, ODBC_ADD_DSN, "Ours", "DSN=New\0"));
  EXPECT_TRUE(DRIVER(ConfigDSN)(nullptr, 4, "Ours", "DSN=Sales\0"));
  EXPECT_TRUE(DRIVER(ConfigDSN)(nullptr, ODBC_CONFIG_DSN, nullptr, nullptr));
  EXPECT_EQ(ReadFile(FOdbc.UserFile()), before);

  // The attributes are a list of items, each ended by a NUL, and the list by another.
  EXPECT_TRUE(DRIVER(ConfigDSN)(nullptr, ODBC_REMOVE_DSN, "Ours", "Description=x\0DSN=Sales\0"));
  EXPECT_TRUE(
      DRIVER(ConfigDSNW)(nullptr, ODBC_REMOVE_DSN, TWide("Ours"), TWide("Driver=Ours\0DSN=Zürich\0"sv)));
  EXPECT_THAT(ReadFile(FOdbc.UserFile()), AllOf(HasSubstr("[Bank]"), Not(HasSubstr("srv1"))));
  EXPECT_FALSE(DRIVER(ConfigDSN)(nullptr, ODBC_REMOVE_DSN, "Ours", "\0"));
}

TEST(Library, StartsTheDialogThatLiesBesideIt) {
  const TOdbcFiles odbc;
  const TTempFolder folder;
  copy_file(BuiltDriver(), folder / "driver.so");
  void* library = dlopen((folder / "driver.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  const auto edit = [&] {
    int window = 0;
    return reinterpret_cast<decltype(&::ConfigDSN)>(dlsym(library, "ConfigDSN"))(
        &window, ODBC_CONFIG_DSN, "Our driver", "DSN=My bank\0");
  };
  EXPECT_FALSE(edit());
  EXPECT_THAT(OdbcInstallerError(), HasSubstr("Cannot start"));

  const auto dialog =
      folder.Write("dravik_odbc_setup", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.arguments\"\n");
  permissions(dialog, std::filesystem::perms::owner_all);
  SQLSetConfigMode(ODBC_SYSTEM_DSN);
  EXPECT_TRUE(edit());
  SQLSetConfigMode(ODBC_BOTH_DSN);
  EXPECT_EQ(ReadFile(folder / "dravik_odbc_setup.arguments"), "Our driver|My bank|2|");
}

}  // namespace
}  // namespace dravik::test
