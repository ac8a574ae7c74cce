#include "driver/odbc/handles/statement.h"
#include "platform/ascii.h"
#include "server/foundation/string_utils.h"

namespace dravik::driver {

TObjectName::TObjectName(TPart aCatalog, TPart aSchema, TPart aTable)
    : FCatalog(FromOdbcText(aCatalog.FText, aCatalog.FLength)),
      FSchema(FromOdbcText(aSchema.FText, aSchema.FLength)),
      FTable(FromOdbcText(aTable.FText, aTable.FLength)) {}

std::string TObjectName::JoinObjectName() const {
  std::vector<std::string> parts{FCatalog, FSchema, FTable};
  std::erase(parts, "");
  return RemoveChars(UpperCase(Join(parts, ".")), "\\");
}

SQLRETURN TStmtImpl::GetTables(const TObjectName& aName, std::string aTableTypes) {
  if (aTableTypes.empty()) aTableTypes = "TABLE";
  const bool asksForViews = aTableTypes == "VIEW";
  const bool asksForTables = aTableTypes.find("TABLE") != std::string::npos;
  if (aName.FCatalog == "%" || aName.FSchema == "%" || !(asksForTables || asksForViews)) {
    throw ERefused(kNotImplemented);
  }
  CloseResultAndDescription();
  const std::string name = asksForViews ? "<empty>" : aName.JoinObjectName();
  return FResult.OpenFile(FSession.FServer->GetTableList(FSession.FId, name, aTableTypes), "");
}

// The server's file holds an empty table with the columns and indexes of the real one.
SQLRETURN TStmtImpl::GetColumns(const TObjectName& aName) {
  CloseResultAndDescription();
  const std::string name = aName.JoinObjectName();
  return FResult.OpenCatalogue(FSession.FServer->GetTableFields(FSession.FId, name), [&](SQLHSTMT statement) {
    return SqliteOdbc().SQLColumns(statement, nullptr, 0, nullptr, 0, Narrow(name), SQL_NTS, nullptr, 0);
  });
}

SQLRETURN TStmtImpl::GetStatistics(const TObjectName& aName, SQLUSMALLINT aUnique) {
  CloseResultAndDescription();
  const std::string name = aName.JoinObjectName();
  return FResult.OpenCatalogue(FSession.FServer->GetTableFields(FSession.FId, name), [&](SQLHSTMT statement) {
    return SqliteOdbc().SQLStatistics(statement, nullptr, 0, nullptr, 0, Narrow(name), SQL_NTS, aUnique,
                                      SQL_QUICK);
  });
}

SQLRETURN TStmtImpl::SQLGetTypeInfoW(SQLSMALLINT aDataType) {
  CloseResultAndDescription();
  return FResult.OpenWithoutFile(
      [&](SQLHSTMT statement) { return SqliteOdbc().SQLGetTypeInfo(statement, aDataType); });
}

SQLRETURN TStmtImpl::SQLTablePrivilegesW(const TObjectName& aName) {
  CloseResultAndDescription();
  return FResult.OpenWithoutFile([&](SQLHSTMT statement) {
    return SqliteOdbc().SQLTablePrivileges(statement, Narrow(aName.FCatalog), SQL_NTS, Narrow(aName.FSchema),
                                           SQL_NTS, Narrow(aName.FTable), SQL_NTS);
  });
}

}  // namespace dravik::driver
