#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "samples/bank.h"
#include "tests/soak/dice.h"

namespace dravik::soak {

enum class TCall { caExecute, caPrepare, caTables, caColumns };

// A row is its values, with "|" behind each. Of a catalogue's row only the table's or the column's name
// counts.
using TRows = std::vector<std::string>;
constexpr std::string_view kNull = "<null>";
std::string FloatText(double aValue);

struct TQuery {
  std::string_view FKind;
  TCall FCall = TCall::caExecute;
  std::string FText;  // the statement, or the table's name
  TRows FRows;        // in their order; a list of tables is sorted
};

// Queries of every kind for the company BNK, with the rows that follow from the bank's own records.
std::vector<TQuery> MakeQueries(const samples::TBank& aBank, TDice aDice);

}  // namespace dravik::soak
