#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/sql/token.h"

// The structure of one SELECT. It points into the statement's tokens, so a builder can replace one piece and
// keep all around it as the client wrote it.
namespace dravik {

// The tokens from FBegin up to, not including, FEnd.
struct TTokenRange {
  bool IsEmpty() const { return FBegin == FEnd; }

  std::size_t FBegin = 0;
  std::size_t FEnd = 0;
};

// Behind each kind: what FText holds; what the operands are.
enum TExpressionKind {
  ekName,        // the name without quotes
  ekStar,        // "*"
  ekLiteral,     // the text without quotes
  ekNumber,      // the number with its sign
  ekEval,        // the BASIC expression
  ekLink,        // SOURCE>TABLE>FIELD
  ekCall,        // the function's name; the arguments
  ekComparison,  // one of = <> < <= > >=, however it was spelt; both sides
  ekLike,        // nothing; subject, pattern, and the escape character if there is one. UNLIKE is negated
  ekIn,          // nothing; subject, values
  ekBetween,     // nothing; subject, both bounds
  ekIsNull,      // nothing; subject
  ekOther,       // nothing; the expressions inside AND, OR, NOT, arithmetic, CASE, CAST or brackets
};

struct TExpression {
  bool IsConstant() const { return FKind == ekLiteral || FKind == ekNumber; }
  // Whether aTest holds for this expression or for one inside it.
  bool Any(const std::function<bool(const TExpression&)>& aTest) const;

  TExpressionKind FKind = ekOther;
  TTokenRange FRange;
  // A name, star or link has lost the qualifier in front of it when that is the table or its alias.
  std::string FText;
  std::vector<TExpression> FOperands;
  bool FIsNegated = false;    // NOT LIKE, NOT IN, NOT BETWEEN, IS NOT NULL
  bool FIsQualified = false;  // FText has lost a qualifier
};

struct TSelectItem {
  TExpression FExpression;
  TTokenRange FRange;  // with its tags and alias
  std::string FAlias;
};

struct TOrderItem {
  TExpression FExpression;
  TTokenRange FRange;  // with its direction
  bool FIsAscending = true;
};

struct TTable {
  // Upper-cased; a name that begins with "@" is as written, with its arguments.
  std::string FTableName;
  // What stands in front of the name, such as "dbo."; a T24 file name keeps its own first part.
  std::string FTablePrefix;
  std::string FAlias;
};

// TOP n, or FETCH FIRST n ROWS ONLY.
struct TRowLimit {
  bool IsWritten() const { return !FRange.IsEmpty(); }

  TTokenRange FRange;  // empty when the statement has none; for TOP, at the place where it would stand
  int FRows = 0;
};

// Gives the text that is to stand for an expression.
using TConvertor = std::function<std::string(const TExpression&)>;

struct TReplacement {
  TTokenRange FRange;
  std::string FText;
};

struct TSelect {
  std::span<const TToken> Tokens(TTokenRange aRange) const;
  // As written.
  std::string Text(TTokenRange aRange) const;
  // The text of aExpression, less tags, with each operand replaced by what aConvertor makes of it.
  std::string ConvertOperands(const TExpression& aExpression, const TConvertor& aConvertor) const;
  // The text of aRange, less tags, with aPieces (in the order of the text) replaced.
  std::string Replace(TTokenRange aRange, const std::vector<TReplacement>& aPieces) const;
  // The outermost expressions of all clauses, in the order of the text.
  std::vector<const TExpression*> Expressions() const;

  TTokens FTokens;
  TRowLimit FTop;
  TRowLimit FFetchFirst;
  bool FIsDistinct = false;           // SELECT DISTINCT
  bool FHasDistinctArgument = false;  // count(DISTINCT x)
  std::vector<TSelectItem> FItems;
  TTable FTable;
  TTokenRange FTableRange;       // without the alias
  bool FIsTableDerived = false;  // FTableRange is a SELECT in brackets, which has not been looked into
  std::size_t FEndOfFrom = 0;    // behind the alias
  std::optional<TExpression> FWhere;
  std::vector<TExpression> FGroupBy;
  std::optional<TExpression> FHaving;
  std::vector<TOrderItem> FOrderBy;
};

// All of the tokens must form one SELECT over one table; raises EParserError otherwise.
TSelect ParseSelect(TTokens aTokens);

}  // namespace dravik
