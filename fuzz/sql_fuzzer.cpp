#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "server/host/sql_builder_jbase.h"
#include "server/providers/sql_builder/sql_builder.h"
#include "tests/support/sample_columns.h"

namespace {

using namespace dravik;

void Require(bool aHolds, const std::string& aText) {
  if (aHolds) return;
  std::fprintf(stderr, "Wrong text: %s\n", aText.c_str());
  std::abort();
}

// Runs aStep, which may refuse the statement but raise nothing else.
template <typename TStep>
bool Attempt(TStep aStep) {
  try {
    aStep();
    return true;
  } catch (const EParserError&) {
  } catch (const EFieldNotFound&) {
  }
  return false;
}

// What goes to a database must be one statement, with no comment and no SELECT but the builder's own.
void CheckForDatabase(const std::string& aSQL) {
  TTokens tokens;
  Require(Attempt([&] { tokens = Tokenize(aSQL); }) && TextOf(tokens) == aSQL, aSQL);
  for (std::size_t at = 1; at < tokens.size(); ++at) {
    Require(!tokens[at].Is(";") && tokens[at].FKind != tkEval && tokens[at].FKind != tkTags, aSQL);
    Require(!tokens[at].Is("select") || (at > 1 && tokens[at - 2].Is("from")), aSQL);
  }
}

void CheckStatement(const std::string& aStatement) {
  static test::TSampleInfoProvider info;
  static const TT24FieldsPtr kColumns = test::SampleColumns();
  static const TTableIndexesPtr kIndexes = test::SampleIndexes();

  Attempt([&] { TT24Fields::Build(aStatement, *kColumns, &info); });
  for (const std::string_view name : {"ORA_BUILDER_XML", "MSSQL_BUILDER_XML"}) {
    const auto builder = NewSQLBuilder(name);
    builder->SetSQL(aStatement).SetSchema("S").SetTableName("T").SetFields(kColumns).SetMaxRows(5);
    Attempt(
        [&] { CheckForDatabase(builder->SetIndexes(aStatement.size() % 2 ? kIndexes : nullptr).Build()); });
  }
  for (const auto getter : {&TSQLBuilderJbase::GetWhere, &TSQLBuilderJbase::GetOrderBy,
                            &TSQLBuilderJbase::GetUDFInfo, &TSQLBuilderJbase::GetSPInfo,
                            &TSQLBuilderJbase::GetLinkFieldsInfo, &TSQLBuilderJbase::GetEvalFieldsInfo}) {
    Attempt([&] { (TSQLBuilderJbase(aStatement, info).*getter)(); });
  }
}

// The statements that the parser gives are parsed again further on, and must mean the same there.
void CheckRereading(const std::string& aStatement) {
  std::string again;
  Require(Attempt([&] { again = TSQLParser(aStatement).Statement(); }) && again == aStatement, aStatement);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  std::optional<TSQLParser> parser;
  if (!Attempt([&] { parser.emplace(std::string_view(reinterpret_cast<const char*>(aData), aSize)); }))
    return 0;
  CheckRereading(parser->Statement());
  CheckStatement(parser->Statement());
  if (!parser->OuterStatement().empty()) {
    CheckRereading(parser->OuterStatement());
    TSQLParser(parser->OuterStatement()).UpdatedStatement("Data", &TExpression::FText);
  }
  return 0;
}
