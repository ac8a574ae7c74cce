#include "driver/odbc/result/catalogue_file.h"

#include "driver/odbc/link/server_rest.h"
#include "platform/ascii.h"
#include "server/foundation/string_utils.h"

namespace dravik::driver {
TCatalogueFile::TCatalogueFile(std::span<const TColumnDef> aColumns)
    : FFile(CreateClientFile(".db3")), FDatabase(FFile.Path(), TSqliteMode::smReadWrite) {
  std::vector<std::string> columns;
  std::vector<std::string> places;
  for (const TColumnDef& column : aColumns) {
    columns.push_back(fmt::format("{} {}", QuotedStr(column.FName, '"'), column.FType));
    places.emplace_back("?");
  }
  FDatabase.Execute(fmt::format("create table Data ({}); begin", Join(columns, ", ")));
  FInsert.emplace(FDatabase.Prepare(fmt::format("insert into Data values ({})", Join(places, ", "))));
}

void TCatalogueFile::AddRow(const std::vector<TValue>& aValues) {
  for (std::size_t i = 0; i < aValues.size(); ++i) {
    const int parameter = static_cast<int>(i) + 1;
    if (const auto* number = std::get_if<std::int64_t>(&aValues[i])) {
      FInsert->BindInteger(parameter, *number);
    } else if (const auto* text = std::get_if<std::string>(&aValues[i])) {
      FInsert->BindText(parameter, *text);
    } else {
      FInsert->BindNull(parameter);
    }
  }
  FInsert->Run();
}

std::filesystem::path TCatalogueFile::Finish() {
  FInsert.reset();
  FDatabase.Execute("commit");
  FDatabase.Close();
  return FFile.Release();
}

}  // namespace dravik::driver
