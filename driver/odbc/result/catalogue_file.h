#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/sqlite.h"

namespace dravik::driver {

// The rows of a catalogue answer that the driver makes itself, in a private file of the user's temporary
// folder that a statement then reads like a result file. For one thread.
class TCatalogueFile {
 public:
  struct TColumnDef {
    std::string_view FName;
    std::string_view FType;  // as SQLite declares it
  };
  // Nothing stands for NULL.
  using TValue = std::variant<std::monostate, std::int64_t, std::string>;

  explicit TCatalogueFile(std::span<const TColumnDef> aColumns);

  // As many values as there are columns.
  void AddRow(const std::vector<TValue>& aValues);
  // The file, which the caller now owns.
  std::filesystem::path Finish();

 private:
  TOwnedFile FFile;
  TSqliteDatabase FDatabase;
  std::optional<TSqliteStatement> FInsert;
};

// A number that may be missing.
inline TCatalogueFile::TValue NumberOrNull(std::optional<std::int64_t> aNumber) {
  if (aNumber) return *aNumber;
  return {};
}

}  // namespace dravik::driver
