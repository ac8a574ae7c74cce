#include "server/providers/mssql/mssql_provider.h"

#include "platform/ascii.h"
#include "platform/odbc/connection.h"
#include "platform/unicode.h"
#include "server/foundation/string_utils.h"
#include "server/providers/direct/direct_provider.h"

namespace dravik {
namespace {

// The port of a named instance (host\name) is asked of its machine.
void AddServer(std::string_view aServer, TOdbcAttributes& aLogin) {
  const std::string_view port = ExtractWordAt(aServer, 2, ":,");
  aLogin.emplace_back("SERVER", ExtractWordAt(aServer, 1, ":,"));
  if (!port.empty()) {
    aLogin.emplace_back("PORT", port);
  } else if (aServer.find('\\') == std::string_view::npos) {
    aLogin.emplace_back("PORT", "1433");
  }
}

// Without the N a literal loses the characters that the database's code page lacks, and its record is not
// found. With it, a varchar key is searched less well, so only the ids that need it have it.
std::string IdLiteral(std::string_view aId) {
  return (IsAscii(aId) ? "" : "N") + QuotedStr(aId);
}

// FreeTDS 1.3 ends a value in braces at the first "};", doubled or not, so no spelling of a "}" in there is
// read alike by it, its successors and the driver manager.
void RefuseAmbiguousValues(const TOdbcAttributes& aLogin) {
  for (const auto& [name, value] : aLogin) {
    if (value.find('}') != std::string::npos && QuoteOdbcValue(value) != value) {
      throw Exception(R"(FreeTDS cannot take this {}: it holds "}}" together with ";", )"
                      R"(a leading "{{" or a blank at an end.)",
                      name);
    }
  }
}

class TMSSQLProvider final : public TDirectProvider {
 public:
  using TDirectProvider::TDirectProvider;

 private:
  std::unique_ptr<IDbConnection> CreateConnection(const std::stop_token& aStop) override {
    const std::string_view server = ExtractWordAt(GetAlias().GetHost(), 1, "/");
    const std::string_view database = ExtractWordAt(GetAlias().GetHost(), 2, "/");
    Logger().Log(llDebug, "Creating new connection. Host={}, Database={}, User={}", server, database,
                 GetAlias().GetUser());
    TOdbcAttributes login = {
        {"DRIVER", FindOdbcDriver("FreeTDS").value_or("libtdsodbc.so")},
        {"DATABASE", std::string(database)},
        {"UID", GetAlias().GetUser()},
        {"PWD", GetAlias().GetPassword()},
        // Left to itself, FreeTDS falls back on a protocol that sends the password in clear.
        {"TDS_Version", "7.4"},
        {"ClientCharset", "UTF-8"},
        // The server cuts a large value at this size without a word.
        {"TextSize", "2147483647"},
    };
    AddServer(server, login);
    RefuseAmbiguousValues(login);
    try {
      return OpenConnection(login, aStop);
    } catch (const EDatabaseError& error) {
      // FreeTDS does not say whom it could not reach.
      throw EDatabaseLinkError("Cannot connect to SQL Server \"{}\": {}", server, error.what());
    }
  }

  std::string TestStatement() const override { return "SELECT GETDATE()"; }

  bool DBTableExists(const std::string& aName) override {
    return ExecuteQuery(
               "SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = ? AND UPPER(TABLE_SCHEMA) = ?",
               {aName, UpperCaseUtf8(GetSchema())})
        ->Next();
  }

  std::string BuildTableSelect(const TT24Table& aTable) const override {
    return fmt::format("select t.RECID, t.XMLRECORD from {} t", QualifiedName(aTable));
  }

  std::string BuildRecordSelect(const TT24Table& aTable) const override {
    return fmt::format("select RECID, XMLRECORD from {} where RECID = ?", QualifiedName(aTable));
  }

  void ReadRecordsByIds(TRecordBatch& aBatch) override {
    std::vector<std::string> ids;
    for (const auto& [id, record] : aBatch.FWanted) ids.push_back(IdLiteral(id));
    ReadIntoBatch(fmt::format("{} where t.RECID in ({})", BuildTableSelect(JobTable()), Join(ids, ",")),
                  aBatch);
  }

  void BuildTableIndexes(std::string_view aTableName, std::string_view aMnemonic,
                         TTableIndexesBuilder& aBuilder) override {
    const auto rows = ExecuteQuery(
        "SELECT ind.name, col.name, st.name, ind.is_unique FROM sys.indexes ind "
        "INNER JOIN sys.index_columns ic ON  ind.object_id = ic.object_id and ind.index_id = ic.index_id "
        "INNER JOIN sys.columns col ON ic.object_id = col.object_id and ic.column_id = col.column_id "
        "INNER JOIN sys.tables t ON ind.object_id = t.object_id "
        "INNER JOIN sys.types st on st.system_type_id = col.system_type_id "
        "WHERE t.name = ? ORDER BY ind.name, ind.index_id, ic.index_column_id",
        {FindTable(ExpandTableName(aTableName, aMnemonic)).FDBName});
    while (rows->Next()) {
      aBuilder.AddIndex(rows->Value(0), rows->Value(1), rows->Value(1),
                        rows->Value(2) == "varchar" ? itString : itNumber, rows->Value(3) == "1");
    }
  }
};

}  // namespace

void RegisterMSSQLProvider(TProviderList& aProviders, TConnectionPool& aPool, TDbConnector aConnector) {
  aProviders.Register(
      "MSSQL", [&aPool, connector = std::move(aConnector)](const TAlias& alias, TProviderContext& context) {
        return std::make_unique<TMSSQLProvider>(alias, context, aPool, connector);
      });
}

}  // namespace dravik
