#include "server/sql/sql_parser.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/ascii.h"
#include "server/foundation/logger.h"
#include "server/foundation/string_utils.h"
#include "server/sql/folding.h"

namespace dravik {
namespace {

TSelect ParseClientText(std::string_view aText) {
  TTokens tokens = Tokenize(aText);
  while (!tokens.empty() && tokens.back().Is(";")) tokens.pop_back();
  Logger().Log(llDebug, "Parsing query: {}", TextOf(tokens));
  return ParseSelect(std::move(tokens));
}

TSelect InnerOf(const TSelect& aWhole) {
  const auto tokens = aWhole.Tokens({aWhole.FTableRange.FBegin + 1, aWhole.FTableRange.FEnd - 1});
  TSelect inner = ParseSelect({tokens.begin(), tokens.end()});
  if (inner.FIsTableDerived) throw EParserError("Only one derived table is supported");
  return inner;
}

TSelect OuterOf(const TSelect& aWhole) {
  const TTokenRange table = aWhole.FTableRange;
  return ParseSelect(Tokenize(fmt::format("{} {} {}", aWhole.Text({0, table.FBegin}), kInnerRows,
                                          aWhole.Text({table.FEnd, aWhole.FTokens.size()}))));
}

// An outer statement sees rows, not records.
void RefuseRecordFields(const TSelect& aOuter) {
  for (const TField& field : ReadFields(aOuter)) {
    if (IsDerivedKind(field.FieldKind()) || field.IsExpanded() || field.PicksValue()) {
      throw EParserError("{} is not supported in an outer statement",
                         aOuter.Text(aOuter.FItems[field.Index()].FRange));
    }
  }
}

// Whether the back end, which sorts records, has the value of that column to sort by.
bool IsSortable(const TField& aField) {
  return aField.FieldKind() != fkUDF && aField.FieldKind() != fkLink && !aField.IsExpanded() &&
         !aField.PicksValue();
}

// Finds the selected column that an item of ORDER BY means.
class TSortKeyResolver {
 public:
  TSortKeyResolver(const TSQLParser& aParser, const std::vector<std::string>& aAllColumns)
      : FParser(aParser), FAllColumns(aAllColumns) {}

  TExpression Resolve(const TExpression& aKey) const {
    if (aKey.FKind == ekNumber) return AtPosition(aKey);
    if (aKey.FKind != ekName || aKey.FIsQualified) return aKey;
    for (const TField& field : FParser.Fields()) {
      const TSelectItem& item = ItemOf(field);
      if (!SameText(item.FAlias, aKey.FText)) continue;
      // "A[EX] as A" sorts by the column A, as "A[EX]" does.
      const bool isOwnName = item.FExpression.FKind == ekName && SameText(item.FExpression.FText, aKey.FText);
      return isOwnName ? aKey : ExpressionOf(field, aKey);
    }
    return aKey;
  }

 private:
  const TSelectItem& ItemOf(const TField& aField) const { return FParser.Select().FItems[aField.Index()]; }

  TExpression AtPosition(const TExpression& aKey) const {
    // A position that is not positive becomes one that no list reaches.
    auto place = static_cast<std::size_t>(TextToIntDef(aKey.FText, 0)) - 1;
    for (const TField& field : FParser.Fields()) {
      const bool isStar = ItemOf(field).FExpression.FKind == ekStar;
      const std::size_t width = isStar ? FAllColumns.size() : 1;
      if (place >= width) {
        place -= width;
      } else if (TExpression column = ExpressionOf(field, aKey); isStar) {
        return {ekName, aKey.FRange, FAllColumns[place]};
      } else {
        return column;
      }
    }
    throw EParserError("ORDER BY position {} is not in the select list", aKey.FText);
  }

  const TExpression& ExpressionOf(const TField& aField, const TExpression& aKey) const {
    if (!IsSortable(aField))
      throw EParserError("ORDER BY {} is supported only in an outer statement", aKey.FText);
    return ItemOf(aField).FExpression;
  }

  const TSQLParser& FParser;
  const std::vector<std::string>& FAllColumns;
};

std::optional<double> NumberOf(std::string_view aText) {
  if (aText.starts_with('+')) aText.remove_prefix(1);
  double number = 0;
  const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), number);
  if (error != std::errc() || end != aText.data() + aText.size()) return std::nullopt;
  return number;
}

enum TTruth { trFalse, trTrue, trUnknown };

TTruth Both(TTruth aLeft, TTruth aRight) {
  if (aLeft == trFalse || aRight == trFalse) return trFalse;
  return aLeft == trTrue && aRight == trTrue ? trTrue : trUnknown;
}

TTruth Either(TTruth aLeft, TTruth aRight) {
  if (aLeft == trTrue || aRight == trTrue) return trTrue;
  return aLeft == trFalse && aRight == trFalse ? trFalse : trUnknown;
}

TTruth TruthOf(bool aIsTrue) {
  return aIsTrue ? trTrue : trFalse;
}

// The truth of a condition that no record can change: comparisons of numbers, within brackets, NOT, AND and
// OR. Unknown where a column, a text or anything else takes part, since back ends compare those in ways of
// their own.
TTruth ConstantTruth(const TExpression& aExpression, const TSelect& aSelect) {
  const std::vector<TExpression>& operands = aExpression.FOperands;
  if (aExpression.FKind == ekComparison) {
    if (operands[0].FKind != ekNumber || operands[1].FKind != ekNumber) return trUnknown;
    const auto left = NumberOf(operands[0].FText);
    const auto right = NumberOf(operands[1].FText);
    if (!left || !right) return trUnknown;
    const std::string& symbol = aExpression.FText;
    if (symbol == "=") return TruthOf(*left == *right);
    if (symbol == "<>") return TruthOf(*left != *right);
    if (symbol == "<") return TruthOf(*left < *right);
    if (symbol == "<=") return TruthOf(*left <= *right);
    if (symbol == ">") return TruthOf(*left > *right);
    return TruthOf(*left >= *right);
  }
  if (aExpression.FKind != ekOther || operands.empty()) return trUnknown;
  const auto tokenAt = [&](std::size_t aPlace) -> const TToken& { return aSelect.FTokens[aPlace]; };
  if (operands.size() == 1) {
    const TTokenRange range = aExpression.FRange;
    const TTruth inner = ConstantTruth(operands[0], aSelect);
    if (inner == trUnknown) return trUnknown;
    if (tokenAt(range.FBegin).Is("(") && tokenAt(range.FEnd - 1).Is(")")) return inner;
    std::size_t negations = 0;
    for (std::size_t at = range.FBegin; at < operands[0].FRange.FBegin; ++at) {
      if (!tokenAt(at).Is("not")) return trUnknown;
      ++negations;
    }
    return negations % 2 == 1 ? TruthOf(inner == trFalse) : inner;
  }
  // AND binds closer than OR: the chain is true when one of its runs of AND is.
  TTruth anyRun = trFalse;
  TTruth run = trTrue;
  for (std::size_t place = 0; place < operands.size(); ++place) {
    run = Both(run, ConstantTruth(operands[place], aSelect));
    if (place + 1 == operands.size()) break;
    const TToken& next = tokenAt(operands[place].FRange.FEnd);
    if (next.Is("or")) {
      anyRun = Either(anyRun, run);
      run = trTrue;
    } else if (!next.Is("and")) {
      return trUnknown;
    }
  }
  return Either(anyRun, run);
}

}  // namespace

TSQLParser::TSQLParser(std::string_view aStatement, bool aAutoExpand) : FSelect(ParseClientText(aStatement)) {
  if (FSelect.FIsTableDerived) {
    const TSelect outer = FoldFetchFirst(OuterOf(FSelect));
    RefuseRecordFields(outer);
    FSelect = FoldFetchFirst(InnerOf(FSelect));
    if (!FoldOuter(outer, FSelect, aAutoExpand)) FOuterStatement = TextOf(outer.FTokens);
    Logger().Log(llDebug, "Inner query: {}", TextOf(FSelect.FTokens));
    Logger().Log(llDebug, "Outer query: {}", FOuterStatement);
  } else {
    FSelect = FoldFetchFirst(std::move(FSelect));
  }
  FSelect = FoldTopZero(std::move(FSelect));
  FStatement = TextOf(FSelect.FTokens);
  FFields = ReadFields(FSelect);
}

bool TSQLParser::SelectsNothing() const {
  return FSelect.FWhere && ConstantTruth(*FSelect.FWhere, FSelect) == trFalse;
}

bool TSQLParser::HasAggregates() const {
  return std::ranges::any_of(FFields, &TField::IsAggregated);
}

std::string TSQLParser::Where() const {
  return FSelect.FWhere ? FSelect.Text(FSelect.FWhere->FRange) : std::string();
}

std::string TSQLParser::OrderBy() const {
  const std::vector<TOrderItem>& items = FSelect.FOrderBy;
  return items.empty() ? std::string()
                       : FSelect.Text({items.front().FRange.FBegin, items.back().FRange.FEnd});
}

void TSQLParser::RefuseGrouping() const {
  if (FSelect.FIsDistinct || FSelect.FHasDistinctArgument) throw EParserError("DISTINCT is not supported");
  if (!FSelect.FGroupBy.empty()) throw EParserError("GROUP BY is not supported");
  if (FSelect.FHaving) throw EParserError("HAVING is not supported");
}

std::string TSQLParser::UpdatedStatement(std::string_view aTableName, const TConvertor& aColumns) const {
  const TConvertor convert = [&](const TExpression& aExpression) {
    return aExpression.FKind == ekName ? aColumns(aExpression)
                                       : FSelect.ConvertOperands(aExpression, convert);
  };
  std::vector<TReplacement> pieces = {{FSelect.FTableRange, std::string(aTableName)}};
  if (FSelect.FTop.IsWritten()) pieces.push_back({FSelect.FTop.FRange, {}});
  for (const TExpression* expression : FSelect.Expressions()) {
    pieces.push_back({expression->FRange, (expression->FKind == ekStar ? aColumns : convert)(*expression)});
  }
  for (const TSelectItem& item : FSelect.FItems) {
    const std::size_t end = item.FRange.FEnd;
    if (!item.FAlias.empty() && !IsPlainName(item.FAlias))
      pieces.push_back({{end - 1, end}, QuotedStr(item.FAlias, '"')});
  }
  std::ranges::sort(pieces, {}, [](const TReplacement& aPiece) { return aPiece.FRange.FBegin; });
  return FSelect.Replace({0, FSelect.FTokens.size()}, pieces);
}

std::vector<TOrderItem> TSQLParser::SortKeys(const std::vector<std::string>& aAllColumns) const {
  const TSortKeyResolver resolver(*this, aAllColumns);
  std::vector<TOrderItem> keys;
  for (const TOrderItem& item : FSelect.FOrderBy) {
    TExpression key = resolver.Resolve(item.FExpression);
    // A constant orders nothing, and a database would take a number for a position.
    if (!key.IsConstant()) keys.push_back({std::move(key), item.FRange, item.FIsAscending});
  }
  return keys;
}

bool HasAggregates(std::string_view aStatement) {
  return TSQLParser(aStatement).HasAggregates();
}

std::string TableNameOfSQL(std::string_view aStatement) {
  return TSQLParser(aStatement).Table().FTableName;
}

}  // namespace dravik
