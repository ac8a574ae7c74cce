#include "server/engine/catalogue/post_processor.h"

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/ascii.h"
#include "platform/sqlite.h"

namespace dravik {

// What a form adds to the five columns of every table list.
struct TPostProcessor::TForm {
  std::string_view FName;
  std::string_view FMoreColumns;
  std::string_view FMoreValues;
};

namespace {

using nlohmann::json;
using TNames = std::set<std::string, TLessIgnoringCase>;

std::string Text(const json& aObject, const char* aName) {
  return aObject.at(aName).get<std::string>();
}

std::string Quoted(std::string_view aName) {
  return QuotedStr(aName, '"');
}

TOwnedFile WriteCatalogueFile(const TServerConfig& aConfig,
                              const std::function<void(TSqliteDatabase&)>& aFill) {
  TOwnedFile file = aConfig.TempFile();
  TSqliteDatabase database(file.Path(), TSqliteMode::smReadWrite);
  database.Execute("pragma page_size = 4096; pragma cache_size = 10000");
  // The file is read once and thrown away, so nothing has to survive a crash.
  database.Execute("pragma journal_mode = off; pragma synchronous = off; begin deferred");
  aFill(database);
  database.Execute("commit");
  database.Close();
  return file;
}

// Gives the names of the columns.
TNames CreateTable(TSqliteDatabase& aDatabase, const std::string& aTable, const json& aFields) {
  TNames names;
  std::vector<std::string> columns;
  for (const json& field : aFields) {
    // "A.B" and "A_B" of a dictionary are one name to a client, whose queries reach the first.
    if (!names.insert(Text(field, "Name")).second) continue;
    columns.push_back(fmt::format("{} {}", Quoted(Text(field, "Name")), Text(field, "SQLiteType")));
  }
  aDatabase.Prepare(fmt::format("create table {} ({})", Quoted(aTable), Join(columns, ","))).Run();
  return names;
}

// Empty unless every name of the list is a column.
std::string IndexedColumns(std::string_view aList, const TNames& aColumns) {
  std::vector<std::string> quoted;
  for (const std::string_view name : Split(aList, ',')) {
    if (!aColumns.contains(Trim(name))) return "";
    quoted.push_back(Quoted(Trim(name)));
  }
  return Join(quoted, ",");
}

std::string TakeUniqueName(std::string aName, TNames& aTaken) {
  if (StartsText(aName, "sqlite_")) aName.insert(0, "_");  // SQLite keeps those names for itself
  std::string name = aName;
  for (int number = 2; !aTaken.insert(name).second; ++number) name = fmt::format("{}_{}", aName, number);
  return name;
}

void CreateIndexes(TSqliteDatabase& aDatabase, const std::string& aTable, const TNames& aColumns,
                   const json& aIndexes) {
  TNames taken{aTable};
  for (const json& index : aIndexes) {
    const std::string columns = IndexedColumns(Text(index, "Columns"), aColumns);
    if (columns.empty()) continue;
    const std::string sql =
        fmt::format("create {} {} on {} ({})", index.at("IsUnique").get<bool>() ? "unique index" : "index",
                    Quoted(TakeUniqueName(Text(index, "Name"), taken)), Quoted(aTable), columns);
    aDatabase.Prepare(sql).Run();
  }
}

}  // namespace

const TPostProcessor::TForm& TPostProcessor::FormOf(std::string_view aClientType) {
  static constexpr std::array<TForm, 2> kForms{{
      {"odbc", "", ""},
      {"jdbc",
       ", TYPE_CAT varchar(255), TYPE_SCHEM varchar(255), TYPE_NAME varchar(255), "
       "SELF_REFERENCING_COL_NAME varchar(255), REF_GENERATION varchar(255)",
       ", '', '', '', '', ''"},
  }};
  for (const TForm& form : kForms) {
    if (SameText(form.FName, aClientType)) return form;
  }
  throw Exception("Failed to find \"{}\" PostProcessor Service", aClientType);
}

TPostProcessor::TPostProcessor(std::string_view aClientType, const TServerConfig& aConfig)
    : FForm(FormOf(aClientType)), FConfig(aConfig) {}

TOwnedFile TPostProcessor::TablesList(std::string_view aJson) const {
  const json tables = json::parse(aJson);
  return WriteCatalogueFile(FConfig, [&](TSqliteDatabase& database) {
    database.Execute(fmt::format(
        "create table Data (TABLE_CAT varchar(255), TABLE_SCHEM varchar(255), TABLE_NAME varchar(255), "
        "TABLE_TYPE varchar(255), REMARKS varchar(255){})",
        FForm.FMoreColumns));
    TSqliteStatement insert =
        database.Prepare(fmt::format("insert into Data values ('', '', ?, 'TABLE', ?{})", FForm.FMoreValues));
    for (const json& table : tables) {
      insert.BindText(1, Text(table, "Name"));
      insert.BindText(2, Text(table, "Desc"));
      insert.Run();
    }
  });
}

TOwnedFile TPostProcessor::TablesFields(std::string_view aJson) const {
  const json table = json::parse(aJson);
  const std::string name = Text(table, "Name");
  return WriteCatalogueFile(FConfig, [&](TSqliteDatabase& database) {
    const TNames columns = CreateTable(database, name, table.at("Fields"));
    CreateIndexes(database, name, columns, table.at("Indexes"));
  });
}

}  // namespace dravik
