#include "server/sql/folding.h"

#include <algorithm>

#include "server/sql/field.h"

namespace dravik {
namespace {

// aRows, or the statement's own TOP where that is smaller.
std::string SmallerLimit(const TSelect& aSelect, int aRows) {
  return std::to_string(aSelect.FTop.IsWritten() ? std::min(aSelect.FTop.FRows, aRows) : aRows);
}

// The statement made of the tokens before aRange, aText, and the tokens from behind aRange up to aEnd.
TSelect Spliced(const TSelect& aSelect, TTokenRange aRange, const std::string& aText, std::size_t aEnd) {
  return ParseSelect(
      Tokenize(aSelect.Text({0, aRange.FBegin}) + ' ' + aText + ' ' + aSelect.Text({aRange.FEnd, aEnd})));
}

bool AsksForNoRows(const TSelect& aSelect) {
  return aSelect.FTop.IsWritten() && aSelect.FTop.FRows == 0;
}

bool IsGrouped(const TSelect& aSelect) {
  return aSelect.FIsDistinct || aSelect.FHasDistinctArgument || !aSelect.FGroupBy.empty() || aSelect.FHaving;
}

// Whether the statement does nothing to its rows but for its one selected field and TOP.
bool IsOneBareField(const TSelect& aSelect) {
  return aSelect.FItems.size() == 1 && !aSelect.FWhere && aSelect.FOrderBy.empty() && !IsGrouped(aSelect);
}

// Where WHERE stands or would stand.
TTokenRange WhereClause(const TSelect& aSelect) {
  if (aSelect.FWhere) return {aSelect.FWhere->FRange.FBegin - 1, aSelect.FWhere->FRange.FEnd};
  return {aSelect.FEndOfFrom, aSelect.FEndOfFrom};
}

void MoveCount(const TSelect& aOuter, TSelect& aInner) {
  const TTokenRange selectList = {1, aInner.FItems.back().FRange.FEnd};
  // The order is of no use to a count, and SQL Server refuses it there.
  aInner = Spliced(aInner, selectList, aOuter.Text(aOuter.FItems[0].FRange), WhereClause(aInner).FEnd);
}

void MoveTop(const TSelect& aOuter, TSelect& aInner) {
  aInner = Spliced(aInner, aInner.FTop.FRange, "TOP " + SmallerLimit(aInner, aOuter.FTop.FRows),
                   aInner.FTokens.size());
}

}  // namespace

TSelect FoldFetchFirst(TSelect aSelect) {
  if (!aSelect.FFetchFirst.IsWritten()) return aSelect;
  const TTokenRange top = aSelect.FTop.FRange;
  const std::string keyWord = top.IsEmpty() ? "TOP" : aSelect.FTokens[top.FBegin].FText;
  return Spliced(aSelect, top, keyWord + ' ' + SmallerLimit(aSelect, aSelect.FFetchFirst.FRows),
                 aSelect.FFetchFirst.FRange.FBegin);
}

TSelect FoldTopZero(TSelect aSelect) {
  if (!AsksForNoRows(aSelect) || aSelect.FTable.FTableName == kInnerRows) return aSelect;
  // Over no records an aggregate still gives its one row, and that row would be wrong.
  if (aSelect.FGroupBy.empty() && std::ranges::any_of(ReadFields(aSelect), &TField::IsAggregated)) {
    return aSelect;
  }
  return Spliced(aSelect, WhereClause(aSelect), "where 1 = 0", aSelect.FTokens.size());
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
    if (isExpanded || isAggregated || AsksForNoRows(aOuter) || aInner.FTop.IsWritten()) return false;
    MoveCount(aOuter, aInner);
    return true;
  }
  if (outer.IsAggregated() || outer.TagCount() > 0 || !aOuter.FTop.IsWritten()) return false;
  // Every record gives at least one row, so the first rows come from no more records than that.
  MoveTop(aOuter, aInner);
  return !isExpanded && !AsksForNoRows(aOuter);
}

}  // namespace dravik
