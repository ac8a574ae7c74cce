#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

namespace dravik::driver {

struct TFileColumn {
  std::string FName;
  std::string FDeclaredType;
};

// A result or catalogue file that a statement has taken, and deletes.
class TResultFile {
 public:
  explicit TResultFile(std::filesystem::path aPath) : FFile(std::move(aPath)) {}
  TResultFile(TResultFile&&) noexcept = default;
  ~TResultFile();

  const std::filesystem::path& Path() const { return FFile.Path(); }

  // The columns of the table "Data", less the two that only carry the rows' order. Raises for a file that is
  // not such a database.
  std::vector<TFileColumn> ReadColumns() const;

 private:
  TOwnedFile FFile;
};

// Puts the rows of a result file in their order.
constexpr const char* kResultOrder = "order by _$Index$_, _$Index2$_";

}  // namespace dravik::driver
