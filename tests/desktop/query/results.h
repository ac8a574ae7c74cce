#pragma once

#include <memory>
#include <vector>

#include "desktop/query/data/result_set.h"
#include "tests/support/child_process.h"

namespace dravik::test {

inline std::shared_ptr<const TResultSet> MakeResult(std::vector<TResultField> aFields,
                                                    const std::vector<std::vector<TCell>>& aRows,
                                                    const TCommandOptions& aOptions = {}) {
  const auto result = std::make_shared<TResultSet>(std::move(aFields), aOptions);
  for (const std::vector<TCell>& row : aRows) result->AddRow(row);
  return result;
}

// What a Python script prints about the workbook's first sheet, which it knows as "sheet".
inline std::string ReadWorkbook(const std::filesystem::path& aFile, const std::string& aScript) {
  const std::string opening = "import openpyxl, sys\nsheet = openpyxl.load_workbook(sys.argv[1]).active\n";
  return RunCommand({{"/usr/bin/python3", "-X", "utf8", "-c", opening + aScript, aFile}}).FOutput;
}

}  // namespace dravik::test
