#include <array>
#include <limits>
#include <utility>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"
#include "server/sql/grammar/expression_grammar.h"
#include "server/sql/syntax.h"

namespace dravik {
namespace {

constexpr auto kJoinWords =
    std::to_array<std::string_view>({"join", "inner", "left", "right", "full", "cross", "natural", "outer"});
// Without AS, these are not taken for an alias.
constexpr auto kClauseWords = std::to_array<std::string_view>(
    {"group", "order", "fetch", "limit", "offset", "intersect", "except", "minus", "for", "into", "with"});

// Tools quote whatever they take for a column's name, so "A>B>C" and "@NAME(1)" are read without the quotes.
bool IsQuotedExtension(const TToken& aToken) {
  return aToken.FKind == tkQuotedName && aToken.FText.find_first_of("(>") != std::string::npos &&
         RegExIsExactMatch(aToken.Value(), R"((@[\w.]+|EVAL)\([^"]*\)|[\w.]+>[\w.]+>[\w.]+)");
}

TTokens UnquoteExtensions(TTokens aTokens) {
  TTokens tokens;
  bool isAtItem = false;
  for (TToken& token : aTokens) {
    if (isAtItem && IsQuotedExtension(token)) {
      TTokens inner = Tokenize(token.Value() + '\n');
      inner.front().FBlanks = std::max<std::size_t>(token.FBlanks, 1);
      std::ranges::move(inner, std::back_inserter(tokens));
    } else {
      tokens.push_back(std::move(token));
    }
    isAtItem = tokens.back().Is("select") || tokens.back().Is(",") || tokens.back().FKind == tkNumber;
  }
  return tokens;
}

void DropQualifiers(TExpression& aExpression, const std::vector<std::string>& aQualifiers) {
  for (TExpression& operand : aExpression.FOperands) DropQualifiers(operand, aQualifiers);
  if (aExpression.FKind != ekName && aExpression.FKind != ekStar && aExpression.FKind != ekLink) return;
  const auto found = std::ranges::find_if(
      aQualifiers, [&](const std::string& aQualifier) { return StartsText(aExpression.FText, aQualifier); });
  if (found == aQualifiers.end()) return;
  aExpression.FText.erase(0, found->size());
  aExpression.FIsQualified = true;
}

void DropQualifiers(TSelect& aSelect) {
  const TTable& table = aSelect.FTable;
  std::vector<std::string> qualifiers = {table.FTablePrefix + table.FTableName + '.', table.FTableName + '.'};
  if (!table.FAlias.empty()) qualifiers.push_back(table.FAlias + '.');

  for (TSelectItem& item : aSelect.FItems) DropQualifiers(item.FExpression, qualifiers);
  if (aSelect.FWhere) DropQualifiers(*aSelect.FWhere, qualifiers);
  for (TExpression& key : aSelect.FGroupBy) DropQualifiers(key, qualifiers);
  if (aSelect.FHaving) DropQualifiers(*aSelect.FHaving, qualifiers);
  for (TOrderItem& item : aSelect.FOrderBy) DropQualifiers(item.FExpression, qualifiers);
}

// Where the table's own name begins in a word with dots: FBNK.CUSTOMER is one name, dbo.FBNK_CUSTOMER two.
std::size_t StartOfTableName(std::string_view aWord) {
  if (aWord.starts_with('@') || RegExIsExactMatch(aWord, R"(F(\w{3})?\.(?!F(\w{3})?_).*)")) return 0;
  const std::size_t dot = aWord.rfind('.');
  return dot == std::string_view::npos ? 0 : dot + 1;
}

class TSelectGrammar {
 public:
  explicit TSelectGrammar(TSelect& aSelect) : FSelect(aSelect), FCursor(aSelect.FTokens) {}

  void Read() {
    if (!FCursor.Accept("select")) throw EParserError("Only SELECT statement is supported");
    ReadHead();
    if (!FCursor.AtEnd() && !FCursor.Peek().Is("from")) ReadItems();
    ReadFrom();
    if (FSelect.FItems.empty()) throw EParserError("Fields not specified");
    if (FCursor.Accept("where")) FSelect.FWhere = FExpressions.ReadExpression();
    if (AcceptBy("group")) FSelect.FGroupBy = FExpressions.ReadList();
    if (FCursor.Accept("having")) FSelect.FHaving = FExpressions.ReadExpression();
    if (AcceptBy("order")) ReadOrderBy();
    ReadFetchFirst();
    RefuseUnion();
    if (!FCursor.AtEnd()) FCursor.Fail();
    FSelect.FHasDistinctArgument = FExpressions.SawDistinctArgument();
  }

 private:
  TTokenRange RangeFrom(std::size_t aBegin) const { return {aBegin, FCursor.Place()}; }

  bool AcceptBy(std::string_view aWord) {
    if (!FCursor.Accept(aWord)) return false;
    FCursor.Expect("by");
    return true;
  }

  void RefuseUnion() const {
    if (FCursor.Peek().Is("union")) throw EParserError("UNION is not suported");
  }

  int ReadRowCount() {
    const TToken& count = FCursor.Peek();
    if (count.FKind != tkNumber || !std::ranges::all_of(count.FText, IsDigit)) FCursor.Fail();
    return TextToIntDef(FCursor.Take().FText, std::numeric_limits<int>::max());
  }

  void ReadHead() {
    FSelect.FIsDistinct = FCursor.Accept("distinct");
    if (!FSelect.FIsDistinct) FCursor.Accept("all");
    const std::size_t begin = FCursor.Place();
    // A column may be named TOP.
    if (FCursor.Peek().Is("top") && (FCursor.Peek(1).FKind == tkNumber || FCursor.Peek(1).Is("("))) {
      FCursor.Take();
      const bool isBracketed = FCursor.Accept("(");
      FSelect.FTop.FRows = ReadRowCount();
      if (isBracketed) FCursor.Expect(")");
    }
    FSelect.FTop.FRange = RangeFrom(begin);
    if (!FSelect.FIsDistinct) FSelect.FIsDistinct = FCursor.Accept("distinct");
  }

  void ReadItems() {
    do {
      const std::size_t begin = FCursor.Place();
      TSelectItem item{FExpressions.ReadSelected()};
      if (item.FExpression.FKind != ekStar) item.FAlias = ReadAlias();
      item.FRange = RangeFrom(begin);
      FSelect.FItems.push_back(std::move(item));
    } while (FCursor.Accept(","));
  }

  std::string ReadAlias() {
    if (FCursor.Accept("as")) {
      if (!FExpressions.SeesName() && FCursor.Peek().FKind != tkLiteral) FCursor.Fail();
    } else if (!FExpressions.SeesName() || FCursor.SeesAny(kClauseWords) || FCursor.SeesAny(kJoinWords)) {
      return {};
    }
    return std::string(Trim(FCursor.Take().Value()));
  }

  void ReadFrom() {
    RefuseUnion();
    const bool hasFrom = FCursor.Accept("from");
    if (FCursor.AtEnd() || FCursor.Peek().Is("where")) throw EParserError("Missing source table");
    if (!hasFrom) FCursor.Fail();

    const std::size_t begin = FCursor.Place();
    if (FCursor.Peek().Is("(") && FCursor.Peek(1).Is("select")) {
      SkipDerivedTable();
    } else if (FCursor.Peek().FKind == tkInnerRows) {
      FSelect.FTable.FTableName = FCursor.Take().FText;
    } else {
      ReadTableName();
    }
    FSelect.FTableRange = RangeFrom(begin);
    FSelect.FTable.FAlias = ReadAlias();
    FSelect.FEndOfFrom = FCursor.Place();
    if (FCursor.SeesAny(kJoinWords)) throw EParserError("JOIN is not supported");
    if (FCursor.Peek().Is(",")) throw EParserError("Do not support SELECT from multiple tables.");
  }

  void SkipDerivedTable() {
    FSelect.FIsTableDerived = true;
    std::size_t depth = 0;
    do {
      const TToken& token = FCursor.Take();
      if (token.Is("(")) ++depth;
      if (token.Is(")")) --depth;
    } while (depth > 0);
  }

  void ReadTableName() {
    TTable& table = FSelect.FTable;
    for (bool hasMore = true; hasMore;) {
      if (!FExpressions.SeesName()) FCursor.Fail();
      const TToken& part = FCursor.Take();
      const std::string text(Trim(part.Value()));
      hasMore = FCursor.Accept(".");
      const std::size_t start = hasMore ? text.size() : part.FKind == tkWord ? StartOfTableName(text) : 0;
      table.FTablePrefix += text.substr(0, start) + (hasMore ? "." : "");
      table.FTableName = text.substr(start);
    }
    if (table.FTablePrefix.starts_with('@'))
      table.FTableName.insert(0, std::exchange(table.FTablePrefix, {}));

    if (table.FTableName.empty()) throw EParserError("Missing source table");
    if (!table.FTableName.starts_with('@')) {
      table.FTableName = UpperCase(table.FTableName);
    } else if (FCursor.Peek().Is("(")) {
      const std::size_t begin = FCursor.Place();
      FExpressions.ReadArguments();
      table.FTableName += FSelect.Text(RangeFrom(begin));
    }
  }

  void ReadOrderBy() {
    do {
      const std::size_t begin = FCursor.Place();
      TOrderItem item{FExpressions.ReadExpression()};
      item.FIsAscending = FCursor.Accept("asc") || !FCursor.Accept("desc");
      item.FRange = RangeFrom(begin);
      FSelect.FOrderBy.push_back(std::move(item));
    } while (FCursor.Accept(","));
  }

  void ReadFetchFirst() {
    const std::size_t begin = FCursor.Place();
    if (!FCursor.Accept("fetch")) return;
    FCursor.Expect("first");
    FSelect.FFetchFirst.FRows = FCursor.Peek().Is("row") ? 1 : ReadRowCount();
    if (FCursor.Accept("rows") || FCursor.Accept("row")) FCursor.Accept("only");
    FSelect.FFetchFirst.FRange = RangeFrom(begin);
  }

  TSelect& FSelect;
  TTokenCursor FCursor;
  TExpressionGrammar FExpressions{FCursor};
};

}  // namespace

TSelect ParseSelect(TTokens aTokens) {
  TSelect select{UnquoteExtensions(std::move(aTokens))};
  TSelectGrammar(select).Read();
  DropQualifiers(select);
  return select;
}

}  // namespace dravik
