#include "server/sql/grammar/expression_grammar.h"

#include <array>
#include <utility>

#include "platform/ascii.h"

namespace dravik {
namespace {

constexpr int kMaxDepth = 200;

// Few, because T24 has columns named END, ORDER and GROUP.
constexpr auto kReservedWords =
    std::to_array<std::string_view>({"select", "distinct", "from", "where", "having", "union", "as", "and",
                                     "or", "not", "in", "is", "like", "between", "when", "then", "else"});
constexpr auto kLogicOperators = std::to_array<std::string_view>({"and", "or"});
constexpr auto kArithmeticOperators = std::to_array<std::string_view>({"+", "-", "*", "/", "%", "||"});
constexpr auto kSigns = std::to_array<std::string_view>({"+", "-"});

struct TComparison {
  std::string_view FSpelling;
  std::string_view FSymbol;
};
constexpr auto kComparisons = std::to_array<TComparison>({{"=", "="},
                                                          {"<>", "<>"},
                                                          {"!=", "<>"},
                                                          {"<", "<"},
                                                          {"<=", "<="},
                                                          {">", ">"},
                                                          {">=", ">="},
                                                          {"eq", "="},
                                                          {"ne", "<>"},
                                                          {"lt", "<"},
                                                          {"le", "<="},
                                                          {"gt", ">"},
                                                          {"ge", ">="}});

}  // namespace

TExpression TExpressionGrammar::ReadExpression() {
  if (++FDepth > kMaxDepth) throw EParserError("Expression is nested too deeply");
  TExpression expression = ReadChain(kLogicOperators, &TExpressionGrammar::ReadNegation);
  --FDepth;
  return expression;
}

TExpression TExpressionGrammar::ReadSelected() {
  const std::size_t begin = FCursor.Place();
  const bool isLink = FCursor.Peek().FKind == tkWord && FCursor.Peek(1).Is(">") &&
                      FCursor.Peek(2).FKind == tkWord && FCursor.Peek(3).Is(">");
  FAreTagsAllowed = true;
  TExpression selected = FCursor.Accept("*") ? Node(ekStar, begin, "*")
                         : isLink            ? ReadLink()
                                             : ReadExpression();
  SkipTags();
  FAreTagsAllowed = false;
  return selected;
}

std::vector<TExpression> TExpressionGrammar::ReadList() {
  std::vector<TExpression> list;
  do {
    list.push_back(ReadExpression());
  } while (FCursor.Accept(","));
  return list;
}

std::vector<TExpression> TExpressionGrammar::ReadArguments() {
  std::vector<TExpression> arguments;
  FCursor.Expect("(");
  const std::size_t begin = FCursor.Place();
  if (FCursor.Accept("*")) {
    arguments.push_back(Node(ekStar, begin, "*"));
  } else if (!FCursor.Peek().Is(")")) {
    if (FCursor.Accept("distinct")) FSawDistinctArgument = true;
    arguments = ReadList();
  }
  FCursor.Expect(")");
  return arguments;
}

bool TExpressionGrammar::SeesName() const {
  return FCursor.Peek().IsName() && !FCursor.SeesAny(kReservedWords);
}

TExpression TExpressionGrammar::ReadChain(std::span<const std::string_view> aOperators, TRule aOperand) {
  const std::size_t begin = FCursor.Place();
  std::vector<TExpression> operands;
  operands.push_back((this->*aOperand)());
  while (FCursor.SeesAny(aOperators)) {
    FCursor.Take();
    operands.push_back((this->*aOperand)());
  }
  return operands.size() == 1 ? std::move(operands[0]) : Node(ekOther, begin, {}, std::move(operands));
}

TExpression TExpressionGrammar::ReadNegation() {
  const std::size_t begin = FCursor.Place();
  while (FCursor.Peek().Is("not")) FCursor.Take();
  return Prefixed(begin, ReadPredicate());
}

TExpression TExpressionGrammar::ReadPredicate() {
  TExpression predicate = Node(ekOther, FCursor.Place());
  predicate.FOperands.push_back(ReadArithmetic());

  const auto comparison = std::ranges::find_if(
      kComparisons, [&](const TComparison& aComparison) { return FCursor.Peek().Is(aComparison.FSpelling); });
  if (comparison != kComparisons.end()) {
    FCursor.Take();
    predicate.FKind = ekComparison;
    predicate.FText = comparison->FSymbol;
    predicate.FOperands.push_back(ReadArithmetic());
  } else if (FCursor.Accept("is")) {
    predicate.FKind = ekIsNull;
    predicate.FIsNegated = FCursor.Accept("not");
    FCursor.Expect("null");
  } else if (!ReadNegatable(predicate)) {
    return std::move(predicate.FOperands[0]);
  }
  predicate.FRange.FEnd = FCursor.Place();
  return predicate;
}

// Reads LIKE, UNLIKE, IN or BETWEEN behind the subject that aPredicate holds; false when none of them
// follows.
bool TExpressionGrammar::ReadNegatable(TExpression& aPredicate) {
  std::vector<TExpression>& operands = aPredicate.FOperands;
  aPredicate.FIsNegated = FCursor.Accept("not");
  if (FCursor.Peek().Is("like") || FCursor.Peek().Is("unlike")) {
    aPredicate.FKind = ekLike;
    aPredicate.FIsNegated ^= FCursor.Take().Is("unlike");
    operands.push_back(ReadArithmetic());
    if (FCursor.Accept("escape")) operands.push_back(ReadArithmetic());
  } else if (FCursor.Accept("in")) {
    aPredicate.FKind = ekIn;
    FCursor.Expect("(");
    std::ranges::move(ReadList(), std::back_inserter(operands));
    FCursor.Expect(")");
  } else if (FCursor.Accept("between")) {
    aPredicate.FKind = ekBetween;
    operands.push_back(ReadArithmetic());
    FCursor.Expect("and");
    operands.push_back(ReadArithmetic());
  } else if (aPredicate.FIsNegated) {
    FCursor.Fail();
  }
  return aPredicate.FKind != ekOther;
}

TExpression TExpressionGrammar::ReadArithmetic() {
  return ReadChain(kArithmeticOperators, &TExpressionGrammar::ReadSigned);
}

TExpression TExpressionGrammar::ReadSigned() {
  const std::size_t begin = FCursor.Place();
  while (FCursor.SeesAny(kSigns) && FCursor.Peek(1).FKind != tkNumber) FCursor.Take();
  TExpression operand = Prefixed(begin, ReadPrimary());
  SkipTags();
  return operand;
}

TExpression TExpressionGrammar::ReadPrimary() {
  const std::size_t begin = FCursor.Place();
  const TToken& token = FCursor.Peek();
  if (token.FKind == tkNumber || FCursor.SeesAny(kSigns)) {
    const std::string sign = token.FKind == tkNumber ? "" : FCursor.Take().FText;
    return Node(ekNumber, begin, sign + FCursor.Take().FText);
  }
  if (token.FKind == tkLiteral) return Node(ekLiteral, begin, FCursor.Take().Value());
  if (token.FKind == tkEval) {
    if (Trim(token.Value()).empty()) FCursor.Fail();
    return Node(ekEval, begin, FCursor.Take().Value());
  }
  if (token.Is("select")) throw EParserError("Sub-queries are not supported");
  if (FCursor.Accept("null")) return Node(ekOther, begin);
  if (token.Is("(")) return ReadBracketed();
  if (token.Is("case")) return ReadCase();
  if (!SeesName()) FCursor.Fail();
  if (!FCursor.Peek(1).Is("(")) return ReadName();
  return token.Is("cast") ? ReadCast() : ReadCall();
}

TExpression TExpressionGrammar::ReadBracketed() {
  const std::size_t begin = FCursor.Place();
  FCursor.Take();
  TExpression inner = ReadExpression();
  FCursor.Expect(")");
  if (inner.FKind != ekName && !inner.IsConstant()) return Prefixed(begin, std::move(inner));
  // (A) = ('x') is a column compared with a constant, and builders have to see that.
  return Node(inner.FKind, begin, std::move(inner.FText));
}

TExpression TExpressionGrammar::ReadCase() {
  const std::size_t begin = FCursor.Place();
  std::vector<TExpression> operands;
  FCursor.Take();
  if (!FCursor.Peek().Is("when")) operands.push_back(ReadExpression());
  do {
    FCursor.Expect("when");
    operands.push_back(ReadExpression());
    FCursor.Expect("then");
    operands.push_back(ReadExpression());
  } while (FCursor.Peek().Is("when"));
  if (FCursor.Accept("else")) operands.push_back(ReadExpression());
  FCursor.Expect("end");
  return Node(ekOther, begin, {}, std::move(operands));
}

TExpression TExpressionGrammar::ReadCast() {
  const std::size_t begin = FCursor.Place();
  std::vector<TExpression> operands;
  FCursor.Take();
  FCursor.Expect("(");
  operands.push_back(ReadExpression());
  FCursor.Expect("as");
  if (!SeesName() || !IsPlainName(FCursor.Peek().FText)) FCursor.Fail();
  FCursor.Take();
  if (FCursor.Accept("(")) {
    do {
      if (FCursor.Peek().FKind != tkNumber && !FCursor.Peek().Is("max")) FCursor.Fail();
      FCursor.Take();
    } while (FCursor.Accept(","));
    FCursor.Expect(")");
  }
  FCursor.Expect(")");
  return Node(ekOther, begin, {}, std::move(operands));
}

TExpression TExpressionGrammar::ReadCall() {
  const std::size_t begin = FCursor.Place();
  const std::string& name = FCursor.Peek().FText;
  if (!IsPlainName(name) && !(FAreTagsAllowed && name.starts_with('@'))) FCursor.Fail();
  FCursor.Take();
  return Node(ekCall, begin, name, ReadArguments());
}

TExpression TExpressionGrammar::ReadName() {
  const std::size_t begin = FCursor.Place();
  std::string name = FCursor.Take().Value();
  while (FCursor.Accept(".")) {
    if (FAreTagsAllowed && FCursor.Accept("*")) return Node(ekStar, begin, name + ".*");
    if (!FCursor.Peek().IsName()) FCursor.Fail();
    name += '.' + FCursor.Take().Value();
  }
  return Node(ekName, begin, std::move(name));
}

TExpression TExpressionGrammar::ReadLink() {
  const std::size_t begin = FCursor.Place();
  std::string link;
  for (int token = 0; token < 4; ++token) link += FCursor.Take().FText;
  if (FCursor.Peek().FKind != tkWord || !SeesName()) FCursor.Fail();
  return Node(ekLink, begin, link + FCursor.Take().FText);
}

void TExpressionGrammar::SkipTags() {
  while (FAreTagsAllowed && FCursor.Peek().FKind == tkTags) FCursor.Take();
}

TExpression TExpressionGrammar::Node(TExpressionKind aKind, std::size_t aBegin, std::string aText,
                                     std::vector<TExpression> aOperands) const {
  return {aKind, {aBegin, FCursor.Place()}, std::move(aText), std::move(aOperands)};
}

TExpression TExpressionGrammar::Prefixed(std::size_t aBegin, TExpression aOperand) const {
  if (aOperand.FRange.FBegin == aBegin) return aOperand;
  TExpression prefixed = Node(ekOther, aBegin);
  prefixed.FOperands.push_back(std::move(aOperand));
  return prefixed;
}

}  // namespace dravik
