#pragma once

#include <string_view>
#include <vector>

#include "server/sql/grammar/token_cursor.h"
#include "server/sql/syntax.h"

namespace dravik {

// Reads expressions by recursive descent. What it accepts goes on to a back end under the server's account,
// so it leaves no token unaccounted for: no sub-query and no second statement can hide in an expression.
//
// The text is kept as written, so the tree shows only what builders need: the operands of one level of AND,
// OR or arithmetic are a flat list. Its depth is therefore that of the brackets, which is bounded.
class TExpressionGrammar {
 public:
  explicit TExpressionGrammar(TTokenCursor& aCursor) : FCursor(aCursor) {}

  TExpression ReadExpression();
  // Here, too, "*", a link and tags are allowed.
  TExpression ReadSelected();
  // Expressions separated by commas.
  std::vector<TExpression> ReadList();
  // "(", a list that may be empty, ")".
  std::vector<TExpression> ReadArguments();

  // Whether the next token is a name rather than a key word of the grammar.
  bool SeesName() const;
  bool SawDistinctArgument() const { return FSawDistinctArgument; }

 private:
  using TRule = TExpression (TExpressionGrammar::*)();

  TExpression ReadChain(std::span<const std::string_view> aOperators, TRule aOperand);
  TExpression ReadNegation();
  TExpression ReadPredicate();
  bool ReadNegatable(TExpression& aPredicate);
  TExpression ReadArithmetic();
  TExpression ReadSigned();
  TExpression ReadPrimary();
  TExpression ReadBracketed();
  TExpression ReadCase();
  TExpression ReadCast();
  TExpression ReadCall();
  TExpression ReadName();
  TExpression ReadLink();
  void SkipTags();

  // A node over the tokens from aBegin up to the cursor.
  TExpression Node(TExpressionKind aKind, std::size_t aBegin, std::string aText = {},
                   std::vector<TExpression> aOperands = {}) const;
  // aOperand with the prefix operators that stand from aBegin on, if there are any.
  TExpression Prefixed(std::size_t aBegin, TExpression aOperand) const;

  TTokenCursor& FCursor;
  int FDepth = 0;
  bool FAreTagsAllowed = false;
  bool FSawDistinctArgument = false;
};

}  // namespace dravik
