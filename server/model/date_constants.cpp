#include "server/model/date_constants.h"

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"
#include "server/sql/sql_parser.h"

namespace dravik {
namespace {

const TT24Field* ComparedDateColumn(const TExpression& aExpression, const TT24Fields& aFields) {
  const TExpressionKind kind = aExpression.FKind;
  if (kind != ekComparison && kind != ekIn && kind != ekBetween) return nullptr;
  for (const TExpression& operand : aExpression.FOperands) {
    const TT24Field* column = operand.FKind == ekName ? aFields.FindByName(operand.FText, true) : nullptr;
    if (column && (column->FieldType() == ftDate || column->FieldType() == ftDateTime)) return column;
  }
  return nullptr;
}

std::optional<std::string> StoredDate(const TT24Field& aColumn, const std::string& aConstant) {
  static const TRegex kShownDate(R"(^\d{4}-\d\d-\d\d)");
  const auto date = kShownDate.Match(aConstant);
  if (!date) return std::nullopt;
  if (aColumn.FieldType() == ftDate && date->Group(0) == aConstant) return RemoveChars(aConstant, "-");
  throw EParserError("Compare {} with a value in the form {}, not '{}'", aColumn.Name(), aColumn.Size(),
                     aConstant);
}

}  // namespace

std::string ConvertDateConstants(std::string_view aSQL, const TT24Fields& aFields,
                                 const TDateConvertor& aConvert) {
  const TSQLParser parser(aSQL);
  TTokens tokens = parser.Select().FTokens;
  const auto convertOperands = [&](const TExpression& expression) {
    const TT24Field* column = ComparedDateColumn(expression, aFields);
    for (const TExpression& operand : expression.FOperands) {
      const auto text = column && operand.IsConstant() ? aConvert(*column, operand.FText) : std::nullopt;
      if (!text) continue;
      for (std::size_t at = operand.FRange.FBegin; at < operand.FRange.FEnd; ++at) tokens[at].FText.clear();
      tokens[operand.FRange.FBegin].FText = QuotedStr(*text);
    }
    return false;
  };
  for (const TExpression* clause : parser.Select().Expressions()) clause->Any(convertOperands);
  return TextOf(tokens);
}

std::string WithStoredDates(std::string_view aSQL, const TT24Fields& aFields) {
  return ConvertDateConstants(aSQL, aFields, StoredDate);
}

}  // namespace dravik
