#pragma once

#include <filesystem>

#include "samples/bank.h"

namespace dravik::samples {

// Writes the bank as a jBASE account that "coreclient.jar" serves when it is started in aFolder: "VOC",
// a directory file "data/<name>" for each table, and in "programs" these:
//   @LABEL(a, b)    a user-defined field, text: "a (b)"
//   @DOUBLE(n)      a user-defined field, integer: twice n
//   @RATES('EUR')   a table: what one unit of its argument is worth in CHF, EUR, GBP and USD
// Files of an earlier bank in that folder are replaced.
void WriteAccount(const TBank& aBank, const std::filesystem::path& aFolder);

}  // namespace dravik::samples
