#include "desktop/query/data/result_view.h"

#include <charconv>
#include <cmath>
#include <numeric>

#include "platform/error.h"
#include "platform/unicode.h"

namespace dravik {
namespace {

struct TSortKey {
  enum { skNull, skNumber, skText } FKind = skNull;
  double FNumber = 0;
  std::string FText;
};

TSortKey KeyOf(const TResultField& aField, const TCell& aCell) {
  if (!aCell) return {};
  if (aField.IsNumeric()) {
    double number = 0;
    const char* const end = aCell->data() + aCell->size();
    const auto [stop, error] = std::from_chars(aCell->data(), end, number);
    if (error == std::errc() && stop == end && !std::isnan(number)) {
      return {TSortKey::skNumber, number, std::string(*aCell)};
    }
  }
  return {TSortKey::skText, 0, UpperCaseUtf8(*aCell)};
}

bool operator<(const TSortKey& aLeft, const TSortKey& aRight) {
  if (aLeft.FKind != aRight.FKind) return aLeft.FKind < aRight.FKind;
  if (aLeft.FNumber != aRight.FNumber) return aLeft.FNumber < aRight.FNumber;
  if (aLeft.FKind != TSortKey::skNumber) return aLeft.FText < aRight.FText;

  // Long account numbers and amounts can differ in digits that a double does not hold.
  const auto magnitude = [](const std::string& text) {
    return std::pair(std::min(text.find('.'), text.size()), std::string_view(text));
  };
  return aLeft.FNumber < 0 ? magnitude(aRight.FText) < magnitude(aLeft.FText)
                           : magnitude(aLeft.FText) < magnitude(aRight.FText);
}

}  // namespace

TResultView::TResultView(std::shared_ptr<const TResultSet> aRows)
    : FRows(std::move(aRows)), FOrder(FRows->RecordCount()) {
  for (const TResultField& field : Fields()) {
    FColumns.push_back({.FSortable = FRows->IsClientSide() && !field.IsBinary() && !field.IsMemo()});
  }
  std::iota(FOrder.begin(), FOrder.end(), 0);
  FShown = FOrder;
}

void TResultView::Sort(std::size_t aColumn, TQXSortType aType) {
  if (!FRows->IsClientSide()) {
    throw Exception(
        "The rows of a server-side cursor cannot be sorted.\r\n"
        "Setting cursor location to Client may solve the problem.");
  }
  FColumns.at(aColumn).FSortType = aType;
  std::iota(FOrder.begin(), FOrder.end(), 0);
  // Each pass keeps the order of equal rows, so the column that is sorted last decides first.
  for (std::size_t column = FColumns.size(); column-- > 0;) {
    if (FColumns[column].FSortType != stNone) SortBy(column);
  }
  ApplyFilters();
}

void TResultView::SortBy(std::size_t aColumn) {
  std::vector<TSortKey> keys;
  keys.reserve(FOrder.size());
  for (std::size_t row = 0; row < FOrder.size(); ++row) {
    keys.push_back(KeyOf(Fields()[aColumn], FRows->Cell(row, aColumn)));
  }
  const bool ascending = FColumns[aColumn].FSortType == stAscending;
  std::ranges::stable_sort(FOrder, [&](std::uint32_t left, std::uint32_t right) {
    return ascending ? keys[left] < keys[right] : keys[right] < keys[left];
  });
}

void TResultView::Filter(std::size_t aColumn, const std::string& aValue) {
  TQXDBColumn& column = FColumns.at(aColumn);
  column.FFilterValue = aValue;
  if (!aValue.empty()) column.FFilterList.insert(aValue);
  ApplyFilters();
}

void TResultView::ApplyFilters() {
  FShown = FOrder;
  for (std::size_t column = 0; column < FColumns.size(); ++column) {
    std::string wanted = FColumns[column].FFilterValue;
    const std::size_t star = wanted.find('*');
    if (star != std::string::npos) wanted.erase(star, 1);
    if (wanted.empty()) continue;

    const TResultField& field = Fields()[column];
    const bool exact = field.IsNumeric() && star == std::string::npos;
    const std::string piece = UpperCaseUtf8(wanted);
    std::erase_if(FShown, [&](std::uint32_t row) {
      const std::string text = field.DisplayText(FRows->Cell(row, column));
      return exact ? text != wanted : UpperCaseUtf8(text).find(piece) == std::string::npos;
    });
  }
}

}  // namespace dravik
