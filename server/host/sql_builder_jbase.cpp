#include "server/host/sql_builder_jbase.h"

#include <algorithm>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"
#include "server/model/date_constants.h"
#include "server/sql/like_pattern.h"
#include "server/sql/naming.h"

namespace dravik {
namespace {

constexpr std::string_view kItemSeparator = "_$$_";
constexpr std::string_view kPartSeparator = "_$_";

// The separators cannot be escaped, and one inside a piece would shift every piece behind it.
std::string JoinPieces(const std::vector<std::string>& aPieces, std::string_view aSeparator) {
  for (const std::string& piece : aPieces) {
    if ((piece + std::string(aSeparator)).find(aSeparator) != piece.size()) {
      throw EParserError("\"{}\" cannot be passed to the host", piece);
    }
  }
  return Join(aPieces, aSeparator);
}

// EVAL'expression', its names in T24 form and its quoted texts untouched.
std::string ConvertEval(std::string_view aBasic) {
  std::string converted;
  while (!aBasic.empty()) {
    const char first = aBasic[0];
    const auto isNameChar = [](char aChar) { return IsLetter(aChar) || IsDigit(aChar) || aChar == '_'; };
    std::size_t length =
        static_cast<std::size_t>(std::ranges::find_if_not(aBasic, isNameChar) - aBasic.begin());
    if (length > 0) {
      converted += SQLToT24FieldName(aBasic.substr(0, length));
    } else {
      length = first == '\'' || first == '"' ? aBasic.find(first, 1) + 1 : 1;
      converted += aBasic.substr(0, length);
    }
    aBasic.remove_prefix(length);
  }
  return "EVAL" + QuotedStr(converted);
}

// The host reads "F...." as F, a wildcard and a full stop, so a full stop before a wildcard ends its literal.
std::string ConvertPattern(std::string_view aPattern) {
  return ReplaceAll(ReplaceAll(QuotedStr(WithSqlWildcards(aPattern)), ".%", ".':'%"), "%", "...");
}

std::string ConvertToken(const TToken& aToken) {
  if (aToken.Is("!=")) return "<>";
  // Kept apart from its operand: "A = 5 -1" would be the list of the values 5 and -1.
  if (aToken.Is("+") || aToken.Is("-")) return aToken.FText + ' ';
  return UpperCase(aToken.FText);
}

std::string Negated(const std::string& aCondition, bool aIsNegated) {
  return aIsNegated ? "NOT (" + aCondition + ')' : aCondition;
}

// The host adds up every value of a field and counts records, whatever the tags ask for.
bool CanHostAggregate(const TField& aField) {
  if (aField.IsFormula() || aField.PicksValue() || aField.HasTag("vn") || aField.HasTag("sn")) return false;
  return aField.FieldKind() != fkAggCnt || !aField.IsExpanded();
}

std::string ArgumentText(std::span<const TToken> aTokens) {
  return aTokens.size() == 1 ? aTokens[0].Value() : TextOf(aTokens);
}

}  // namespace

std::string FieldNumberOf(const TT24Field& aColumn) {
  const std::string number = std::to_string(aColumn.Index());
  return aColumn.IsLocalField() ? number + '.' + std::to_string(aColumn.LocalFieldIdx() + 1) : number;
}

TSQLBuilderJbase::TSQLBuilderJbase(std::string_view aSQL, IInfoProvider& aInfoProvider)
    : FInfoProvider(aInfoProvider),
      FFields(aInfoProvider.GetTableFields(aInfoProvider.ExpandTableName(TableNameOfSQL(aSQL)))),
      FSQLParser(WithStoredDates(aSQL, *FFields)) {
  FSQLParser.RefuseGrouping();
  for (const TField& field : FSQLParser.Fields()) {
    if (field.IsAggregated() && !CanHostAggregate(field)) {
      throw EParserError("{} is not supported on jBASE", FSQLParser.FieldText(field));
    }
  }
}

std::string TSQLBuilderJbase::GetWhere() const {
  const std::optional<TExpression>& where = FSQLParser.Select().FWhere;
  return where ? Convert(*where) : std::string();
}

std::string TSQLBuilderJbase::GetOrderBy() const {
  // The one row of an aggregate has no order.
  if (FSQLParser.HasAggregates()) return {};
  std::vector<std::string> clauses;
  for (const TOrderItem& key : FSQLParser.SortKeys(FFields->Names())) {
    if (key.FExpression.FKind != ekName && key.FExpression.FKind != ekEval) {
      throw EParserError("ORDER BY {} is supported only in an outer statement",
                         FSQLParser.Select().Text(key.FRange));
    }
    clauses.push_back((key.FIsAscending ? "BY " : "BY-DSND ") + Convert(key.FExpression));
  }
  return Join(clauses, " ");
}

std::string TSQLBuilderJbase::GetUDFInfo() const {
  std::vector<std::string> items;
  for (const TField& field : FSQLParser.Fields()) {
    if (field.FieldKind() != fkUDF) continue;
    std::vector<std::string> parts = {field.FieldName()};
    for (const TExpression& argument : FSQLParser.Select().FItems[field.Index()].FExpression.FOperands) {
      parts.push_back(ConvertArgument(argument));
    }
    items.push_back(JoinPieces(parts, kPartSeparator));
  }
  return JoinPieces(items, kItemSeparator);
}

std::string TSQLBuilderJbase::GetSPInfo() const {
  const std::string& table = FSQLParser.Table().FTableName;
  const std::size_t open = table.find('(');
  if (open == std::string::npos || !table.ends_with(')')) return {};

  const TTokens tokens = Tokenize(std::string_view(table).substr(open + 1, table.size() - open - 2));
  std::vector<std::string> parts;
  for (auto begin = tokens.begin(); begin != tokens.end();) {
    const auto end = std::find_if(begin, tokens.end(), [](const TToken& aToken) { return aToken.Is(","); });
    parts.push_back(ArgumentText({begin, end}));
    begin = end == tokens.end() ? end : end + 1;
  }
  return JoinPieces(parts, kPartSeparator);
}

std::string TSQLBuilderJbase::GetLinkFieldsInfo() const {
  std::vector<std::string> items;
  for (const TField& field : FSQLParser.Fields()) {
    if (field.FieldKind() != fkLink) continue;
    const std::string sourceName = TLinkField(field.AsString()).SourceField();
    const TT24Field* source = FFields->FindByName(sourceName);
    if (!source) throw EFieldNotFound("Field \"{}\" not found.", sourceName);
    const TLinkTarget target = FindLinkTarget(field, FInfoProvider);
    items.push_back(
        Join({FieldNumberOf(*source), SQLToT24Name(target.FTableName), FieldNumberOf(target.FColumn)},
             kPartSeparator));
  }
  return Join(items, kItemSeparator);
}

std::string TSQLBuilderJbase::GetEvalFieldsInfo() const {
  std::vector<std::string> expressions;
  for (const TField& field : FSQLParser.Fields()) {
    if (field.FieldKind() == fkEval) expressions.push_back(field.FieldName());
  }
  return JoinPieces(expressions, kItemSeparator);
}

std::string TSQLBuilderJbase::Convert(const TExpression& aExpression) const {
  switch (aExpression.FKind) {
    case ekName:
      return ConvertName(aExpression);
    case ekLiteral:
      return QuotedStr(aExpression.FText);
    case ekNumber:
      return aExpression.FText;
    case ekEval:
      return ConvertEval(aExpression.FText);
    case ekLike:
      return ConvertLike(aExpression);
    case ekIn:
      return ConvertInList(aExpression);
    case ekBetween:
      return ConvertBetween(aExpression);
    case ekIsNull:
      return Negated(Convert(aExpression.FOperands[0]) + " = ''", aExpression.FIsNegated);
    default:
      return ConvertTokens(aExpression);
  }
}

std::string TSQLBuilderJbase::ConvertName(const TExpression& aName) const {
  // The host's dictionary has names that are no columns, such as computed ones. What was quoted must be a
  // column, though: without its quotes it could be read as anything.
  const auto tokens = FSQLParser.Select().Tokens(aName.FRange);
  if (std::ranges::count(tokens, tkQuotedName, &TToken::FKind) > 0 &&
      !FFields->FindByName(aName.FText, true)) {
    throw EFieldNotFound("Field \"{}\" not found.", aName.FText);
  }
  return SQLToT24FieldName(aName.FText);
}

std::string TSQLBuilderJbase::ConvertLike(const TExpression& aLike) const {
  if (aLike.FOperands.size() > 2) throw EParserError("ESCAPE is not supported on jBASE");
  const TExpression& pattern = aLike.FOperands[1];
  // UNLIKE is not the opposite of LIKE: of several values, one can be like the pattern and one unlike.
  const bool isUnlike = FSQLParser.Select().FTokens[pattern.FRange.FBegin - 1].Is("unlike");
  const std::string wildcards = pattern.FKind == ekLiteral ? ConvertPattern(pattern.FText) : Convert(pattern);
  return Negated(Convert(aLike.FOperands[0]) + (isUnlike ? " UNLIKE " : " LIKE ") + wildcards,
                 aLike.FIsNegated != isUnlike);
}

std::string TSQLBuilderJbase::ConvertInList(const TExpression& aIn) const {
  std::string text = Convert(aIn.FOperands[0]) + " =" + Convert(aIn.FOperands[1]);
  for (const TExpression& value : std::span(aIn.FOperands).subspan(2)) {
    text.append(1 + FSQLParser.Select().FTokens[value.FRange.FBegin].FBlanks, ' ') += Convert(value);
  }
  return Negated(text, aIn.FIsNegated);
}

std::string TSQLBuilderJbase::ConvertBetween(const TExpression& aBetween) const {
  const std::vector<TExpression>& operands = aBetween.FOperands;
  return fmt::format("{0}({1} >= {2} AND {1} <= {3})", aBetween.FIsNegated ? "NOT " : "",
                     Convert(operands[0]), Convert(operands[1]), Convert(operands[2]));
}

// The expression as written, its operands converted and its own words upper-cased.
std::string TSQLBuilderJbase::ConvertTokens(const TExpression& aExpression) const {
  const TSelect& select = FSQLParser.Select();
  std::vector<TReplacement> pieces;
  auto operand = aExpression.FOperands.begin();
  for (std::size_t at = aExpression.FRange.FBegin; at < aExpression.FRange.FEnd;
       at = pieces.back().FRange.FEnd) {
    if (operand != aExpression.FOperands.end() && operand->FRange.FBegin == at) {
      pieces.push_back({operand->FRange, Convert(*operand)});
      ++operand;
    } else {
      pieces.push_back({{at, at + 1}, ConvertToken(select.FTokens[at])});
    }
  }
  return select.Replace(aExpression.FRange, pieces);
}

std::string TSQLBuilderJbase::ConvertArgument(const TExpression& aArgument) const {
  if (aArgument.FKind == ekName) {
    if (const TT24Field* column = FFields->FindByName(aArgument.FText)) return '#' + FieldNumberOf(*column);
  } else if (!aArgument.IsConstant()) {
    throw EParserError("Argument {} is neither a column nor a constant",
                       FSQLParser.Select().Text(aArgument.FRange));
  }
  // The host would put a field's content in its place.
  if (aArgument.FText.starts_with('#') && IsNumberText(aArgument.FText.substr(1))) {
    throw EParserError("\"{}\" cannot be passed to the host", aArgument.FText);
  }
  return aArgument.FText;
}

}  // namespace dravik
