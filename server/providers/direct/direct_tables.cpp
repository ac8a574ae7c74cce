#include "server/providers/direct/direct_tables.h"

#include <optional>

#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"
#include "server/providers/direct/stored_record.h"
#include "server/sql/naming.h"

namespace dravik {
namespace {

// aLocation is the database table's name, possibly followed by a blank and a qualifier.
void MergeVocEntry(std::string_view aT24Name, std::string_view aLocation, TT24Tables& aTables) {
  const std::string_view dbName = aLocation.substr(0, aLocation.find(' '));
  const std::string_view recType = aLocation.substr(dbName.size()) == " NOXMLSCHEMA" ? "BLOB" : "XML";
  const TT24Table* known = aTables.TryFind(aT24Name);
  TT24Table table = known ? *known : TT24Table::Named(aT24Name, recType, dbName);
  table.FRecType = recType;
  if (dbName.find('/') == std::string_view::npos && dbName != table.FDBName) {
    Logger().Log(llDebug, "{} -> {}", table.FDBName, dbName);
    table.FDBName = dbName;
  }
  aTables.Add(std::move(table));
}

}  // namespace

TT24Tables TablesOfTafjVoc(IDbRows& aRows) {
  TT24Tables tables;
  while (aRows.Next()) tables.Add(TT24Table::Named(aRows.Value(1), aRows.Value(2), aRows.Value(0)));
  return tables;
}

TT24Tables TablesOfStubFiles(IDbRows& aRows) {
  TT24Tables tables;
  std::optional<char> separator;
  while (aRows.Next()) {
    const std::string_view id = aRows.Value(0);
    const std::string_view path = aRows.Value(1);
    if (id.starts_with('D')) continue;  // a file's dictionary
    if (!separator) separator = path.find('/') == std::string_view::npos ? '\\' : '/';
    const std::string_view fileName = path.substr(path.rfind(*separator) + 1);
    tables.Add(TT24Table::Named(SQLToT24Name(fileName), aRows.Value(2), id));
  }
  return tables;
}

void MergeVoc(IDbRows& aRows, TT24Tables& aTables) {
  while (aRows.Next()) {
    const std::string record = StoredContent(aRows, rtBlob);
    if (record.starts_with('T')) MergeVocEntry(aRows.Value(0), ExtractWordAt(record, 4, "\xFE"), aTables);
  }
}

}  // namespace dravik
