#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/query/data/result_set.h"

namespace dravik {

enum TQXSortType { stNone, stAscending, stDescending };

struct TQXDBColumn {
  std::string FFilterValue;
  std::set<std::string> FFilterList;  // every value that has been applied
  TQXSortType FSortType = stNone;
  bool FSortable = false;
};

// The rows of a result that pass its columns' filters, in the order of its sorted columns. A copy shares the
// rows and goes its own way.
class TResultView {
 public:
  explicit TResultView(std::shared_ptr<const TResultSet> aRows);

  const std::vector<TResultField>& Fields() const { return FRows->Fields(); }
  const TQXDBColumn& Column(std::size_t aColumn) const { return FColumns.at(aColumn); }

  std::size_t RecordCount() const { return FShown.size(); }
  TCell Cell(std::size_t aRow, std::size_t aColumn) const { return FRows->Cell(FShown.at(aRow), aColumn); }
  void ReadRow(std::size_t aRow, std::vector<TCell>& aCells) const {
    FRows->ReadRow(FShown.at(aRow), aCells);
  }

  // Columns further left decide first. NULL comes first, numbers go by value and texts ignore case.
  // Raises for a server-side cursor.
  void Sort(std::size_t aColumn, TQXSortType aType);

  // A numeric field must equal aValue; any other must contain it, in any case. A "*" in it, which is dropped,
  // makes a numeric field behave like the others.
  void Filter(std::size_t aColumn, const std::string& aValue);

 private:
  void SortBy(std::size_t aColumn);
  void ApplyFilters();

  std::shared_ptr<const TResultSet> FRows;
  std::vector<TQXDBColumn> FColumns;
  std::vector<std::uint32_t> FOrder;
  std::vector<std::uint32_t> FShown;
};

}  // namespace dravik
