#include "tests/support/engine/test_engine.h"

#include <optional>
#include <utility>

#include "platform/ascii.h"
#include "platform/sqlite.h"

namespace dravik::test {

TResultTable ReadResultFile(const std::filesystem::path& aFile) {
  TSqliteDatabase database(aFile, TSqliteMode::smReadOnly);
  TSqliteStatement rows = database.Prepare("select * from Data order by _$Index$_, _$Index2$_");
  const int count = rows.ColumnCount() - 2;
  TResultTable table;
  for (int column = 0; column < count; ++column) {
    table.FColumns.push_back(rows.ColumnName(column));
    table.FTypes.push_back(LowerCase(rows.DeclaredType(column)));
  }
  std::optional<std::pair<std::int64_t, std::int64_t>> previous;
  while (rows.Step()) {
    const std::pair order(rows.Integer(count), rows.Integer(count + 1));
    if (std::exchange(previous, order) == order) {
      throw Exception("Two rows are numbered {}, {}.", order.first, order.second);
    }
    TRow& row = table.FRows.emplace_back();
    for (int column = 0; column < count; ++column) {
      row.emplace_back(rows.IsNull(column) ? kNull : rows.Text(column));
    }
  }
  return table;
}

TTestEngine::TTestEngine(std::string_view aSettings)
    : FFolder(aSettings), FFoundation(FFolder.Path()), FEngine(FFoundation) {}

void TTestEngine::AddAlias(const TAlias& aAlias) {
  FEngine.AliasList().Add(aAlias.GetName(), aAlias);
  FDefaultAlias = aAlias.GetName();
}

void TTestEngine::AddMemorySource(const std::string& aName, TMemoryTables aTables) {
  const auto tables = std::make_shared<const TMemoryTables>(std::move(aTables));
  FEngine.ProviderList().Register(aName, [tables](const TAlias& alias, TProviderContext& context) {
    return std::make_unique<TMemoryProvider>(alias, context, tables);
  });
  AddAlias(TAlias().SetName(aName).SetAliasType(aName).SetHost("memory"));
}

std::shared_ptr<TJob> TTestEngine::CreateJob(std::string_view aSQL, std::string_view aItems, int aMaxRows) {
  return Jobs().CreateNewJob(aSQL, aMaxRows,
                             fmt::format("{};alias={};company=BNK;client=odbc;ipaddress=127.0.0.1;spu=2;pc=2",
                                         aItems, FDefaultAlias));
}

std::shared_ptr<TJob> TTestEngine::StartJob(std::string_view aSQL, std::string_view aItems) {
  return Jobs().StartNewJob(aSQL, 0,
                            fmt::format("{};alias={};company=BNK;client=odbc;ipaddress=127.0.0.1;spu=2;pc=2",
                                        aItems, FDefaultAlias));
}

TQueryResult TTestEngine::Finish(TJob& aJob) {
  aJob.AwaitEnd();
  TQueryResult result;
  if (const auto path = aJob.GetNextDataFile()) {
    const TOwnedFile file(*path);
    static_cast<TResultTable&>(result) = ReadResultFile(file.Path());
    result.FHasFile = true;
  }
  result.FStatus = aJob.GetStatus();
  result.FReason = aJob.GetReason();
  Jobs().DeleteJob(aJob.GetId());
  return result;
}

TQueryResult TTestEngine::Run(std::string_view aSQL, std::string_view aItems, int aMaxRows) {
  return Finish(CreateJob(aSQL, aItems, aMaxRows)->Start());
}

TRows TTestEngine::Rows(std::string_view aSQL, std::string_view aItems, int aMaxRows) {
  TQueryResult result = Run(aSQL, aItems, aMaxRows);
  if (result.FStatus != jsFinished || !result.FHasFile) throw Exception("No result: {}", result.FReason);
  return std::move(result.FRows);
}

std::vector<std::string> TTestEngine::TempFiles() const {
  return std::filesystem::exists(FFolder.TempDir()) ? FileNames(FFolder.TempDir())
                                                    : std::vector<std::string>();
}

}  // namespace dravik::test
