#pragma once

#include "server/sql/syntax.h"

// Moves a row limit or a count to where the back end sees it, so that it sends fewer records.
namespace dravik {

// The statement with TOP in place of "fetch first".
TSelect FoldFetchFirst(TSelect aSelect);

// To a back end a limit of 0 is no limit, so TOP 0 gets a condition that no record meets.
TSelect FoldTopZero(TSelect aSelect);

// Moves what it can of aOuter, a statement over the rows of aInner, into aInner without changing the result.
// True when aOuter is no longer needed.
bool FoldOuter(const TSelect& aOuter, TSelect& aInner, bool aAutoExpand);

}  // namespace dravik
