#include "server/sql/folding.h"

#include <algorithm>

#include "server/sql/field.h"

namespace dravik {
namespace {

// 0 counts as no limit.
int SmallerLimit(int aLeft, int aRight) {
  return aLeft == 0 || aRight == 0 ? std::max(aLeft, aRight) : std::min(aLeft, aRight);
}

// The statement made of the tokens before aRange, aText, and the tokens from behind aRange up to aEnd.
TSelect Spliced(const TSelect& aSelect, TTokenRange aRange, const std::string& aText, std::size_t aEnd) {
  return ParseSelect(Tokenize(aSelect.Text({0, aRange.FBegin}) + (aText.empty() ? "" : " ") + aText + ' ' +
                              aSelect.Text({aRange.FEnd, aEnd})));
}

bool IsGrouped(const TSelect& aSelect) {
  return aSelect.FIsDistinct || aSelect.FHasDistinctArgument || !aSelect.FGroupBy.empty() || aSelect.FHaving;
}

// Whether the statement does nothing to its rows but for its one selected field and TOP.
bool IsOneBareField(const TSelect& aSelect) {
  return aSelect.FItems.size() == 1 && !aSelect.FWhere && aSelect.FOrderBy.empty() && !IsGrouped(aSelect);
}

void MoveCount(const TSelect& aOuter, TSelect& aInner) {
  const TTokenRange selectList = {1, aInner.FItems.back().FRange.FEnd};
  // The order is of no use to a count, and SQL Server refuses it there.
  const std::size_t end =
      aInner.FOrderBy.empty() ? aInner.FTokens.size() : aInner.FOrderBy[0].FRange.FBegin - 2;
  aInner = Spliced(aInner, selectList, aOuter.Text(aOuter.FItems[0].FRange), end);
}

void MoveTop(const TSelect& aOuter, TSelect& aInner) {
  const int rows = SmallerLimit(aOuter.FTop.FRows, aInner.FTop.FRows);
  aInner = Spliced(aInner, aInner.FTop.FRange, rows > 0 ? "TOP " + std::to_string(rows) : "",
                   aInner.FTokens.size());
}

}  // namespace

TSelect FoldFetchFirst(TSelect aSelect) {
  if (aSelect.FFetchFirst.FRange.IsEmpty()) return aSelect;
  const TTokenRange top = aSelect.FTop.FRange;
  const std::string keyWord = top.IsEmpty() ? "TOP" : aSelect.FTokens[top.FBegin].FText;
  const int rows = SmallerLimit(aSelect.FTop.FRows, aSelect.FFetchFirst.FRows);
  return Spliced(aSelect, top, keyWord + ' ' + std::to_string(rows), aSelect.FFetchFirst.FRange.FBegin);
}

bool FoldOuter(const TSelect& aOuter, TSelect& aInner, bool aAutoExpand) {
  if (!IsOneBareField(aOuter)) return false;
  const TField outer = ReadFields(aOuter)[0];
  if (outer.FieldName() != "*" || outer.IsFormula()) return false;

  const TFieldList inner = ReadFields(aInner);
  const bool isExpanded = aAutoExpand || std::ranges::any_of(inner, &TField::IsExpanded);
  if (outer.FieldKind() == fkAggCnt) {
    // A back end counts records, so each must be one row of the inner result.
    const bool isAggregated = IsGrouped(aInner) || std::ranges::any_of(inner, &TField::IsAggregated);
    if (isExpanded || isAggregated || aInner.FTop.FRows > 0) return false;
    MoveCount(aOuter, aInner);
    return true;
  }
  if (outer.IsAggregated() || outer.TagCount() > 0 || aOuter.FTop.FRange.IsEmpty()) return false;
  // Every record gives at least one row, so the first rows come from no more records than that.
  MoveTop(aOuter, aInner);
  return !isExpanded;
}

}  // namespace dravik
