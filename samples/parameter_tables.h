#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "samples/table.h"

namespace dravik::samples {

struct TCompany {
  std::string_view FCode;
  std::string_view FMnemonic;
  std::string_view FName;
  std::string_view FTown;
};

constexpr std::array<TCompany, 2> kCompanies{{
    {"GB0010001", "BNK", "Harbour Bank", "London"},
    {"EU0010001", "EU1", "Harbour Bank Europe", "Liège"},
}};

// The record of F.STANDARD.SELECTION that describes its columns.
TRecord StandardSelection(const TApplication& aApplication);

// F.SPF, F.COMPANY, F.FILE.CONTROL, F.PGM.FILE and F.STANDARD.SELECTION.
std::vector<TTable> ParameterTables();

}  // namespace dravik::samples
