#include "server/providers/sql_builder/sql_builder.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "server/providers/sql_builder/sql_builder_mssql.h"
#include "server/providers/sql_builder/sql_builder_oracle.h"

namespace dravik {
namespace {

template <typename TBuilder>
std::unique_ptr<ISQLBuilder> New() {
  return std::make_unique<TBuilder>();
}

struct TNamedBuilder {
  std::string_view FName;
  std::unique_ptr<ISQLBuilder> (*FNew)();
};

constexpr auto kBuilders = std::to_array<TNamedBuilder>({
    {"ORA_BUILDER_XML", New<TSQLBuilderOracleXML>},
    {"ORA_BUILDER_XMLTYPE", New<TSQLBuilderOracleXML>},
    {"ORA_BUILDER_X", New<TSQLBuilderOracleXML>},
    {"ORA_BUILDER_XML_CONCAT", New<TSQLBuilderOracleXML>},
    {"ORA_BUILDER_BLOB", New<TSQLBuilderOracleBLOB>},
    {"ORA_BUILDER_B", New<TSQLBuilderOracleBLOB>},
    {"ORA_BUILDER_CONCAT", New<TSQLBuilderOracleBLOB>},
    {"ORA_BUILDER_C", New<TSQLBuilderOracleBLOB>},
    {"MSSQL_BUILDER_XML", New<TSQLBuilderMSSQL>},
    {"MSSQL_BUILDER_XMLTYPE", New<TSQLBuilderMSSQL>},
    {"MSSQL_BUILDER_X", New<TSQLBuilderMSSQL>},
    {"MSSQL_BUILDER_XML_CONCAT", New<TSQLBuilderMSSQL>},
    {"MSSQL_BUILDER_BLOB", New<TSQLBuilderMSSQL>},
    {"MSSQL_BUILDER_B", New<TSQLBuilderMSSQL>},
    {"MSSQL_BUILDER_CONCAT", New<TSQLBuilderMSSQL>},
    {"MSSQL_BUILDER_C", New<TSQLBuilderMSSQL>},
});

}  // namespace

std::unique_ptr<ISQLBuilder> NewSQLBuilder(std::string_view aName) {
  const auto found = std::ranges::find_if(
      kBuilders, [&](const TNamedBuilder& aBuilder) { return SameText(aBuilder.FName, aName); });
  if (found == kBuilders.end()) throw Exception("SQL builder \"{}\" not found.", aName);
  return found->FNew();
}

}  // namespace dravik
