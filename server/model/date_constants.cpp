#include "server/model/date_constants.h"

#include <algorithm>
#include <span>

#include "platform/ascii.h"
#include "server/foundation/string_utils.h"
#include "server/sql/sql_parser.h"

namespace dravik {
namespace {

// "YYYY-MM-DD": how long it is, and where its marks stand.
constexpr std::size_t kShownDateLength = 10;
constexpr std::size_t kFirstMark = 4;
constexpr std::size_t kSecondMark = 7;

bool IsPredicate(const TExpression& aExpression) {
  const TExpressionKind kind = aExpression.FKind;
  return kind == ekComparison || kind == ekIn || kind == ekBetween || kind == ekLike;
}

// Also the least or greatest value of one, which is a date in the same form.
const TT24Field* DateColumn(const TExpression& aExpression, const TT24Fields& aFields) {
  const bool isExtreme = aExpression.FKind == ekCall && aExpression.FOperands.size() == 1 &&
                         (SameText(aExpression.FText, "min") || SameText(aExpression.FText, "max"));
  if (isExtreme) return DateColumn(aExpression.FOperands[0], aFields);
  const TT24Field* column =
      aExpression.FKind == ekName ? aFields.FindByName(aExpression.FText, true) : nullptr;
  return column && (column->FieldType() == ftDate || column->FieldType() == ftDateTime) ? column : nullptr;
}

// A date column within aExpression, not looking into the conditions that it may hold.
const TT24Field* DateColumnWithin(const TExpression& aExpression, const TT24Fields& aFields) {
  if (const TT24Field* column = DateColumn(aExpression, aFields)) return column;
  if (IsPredicate(aExpression)) return nullptr;
  for (const TExpression& operand : aExpression.FOperands) {
    if (const TT24Field* column = DateColumnWithin(operand, aFields)) return column;
  }
  return nullptr;
}

// The constants within aExpression, not looking into the conditions that it may hold.
void ConstantsWithin(const TExpression& aExpression, std::vector<const TExpression*>& aConstants) {
  if (aExpression.IsConstant()) return aConstants.push_back(&aExpression);
  if (IsPredicate(aExpression)) return;
  for (const TExpression& operand : aExpression.FOperands) ConstantsWithin(operand, aConstants);
}

// The pattern over the stored form that matches the dates whose shown form aPattern matches; nothing when
// there is no such pattern. Only a pattern that begins or ends where a date does has a known place for each
// of its characters.
std::optional<std::string> StoredDatePattern(std::string_view aPattern) {
  const auto wildcards = static_cast<std::size_t>(std::ranges::count(aPattern, '%'));
  const bool isFromEnd = wildcards == 1 && aPattern.front() == '%';
  const bool isFromStart = wildcards == 1 && aPattern.back() == '%';
  if (wildcards > 1 || (wildcards == 1 && !isFromEnd && !isFromStart)) return std::nullopt;
  const std::string_view fixed = aPattern.substr(isFromEnd ? 1 : 0, aPattern.size() - wildcards);
  if (isFromEnd && fixed.size() > kShownDateLength) return std::nullopt;
  const std::size_t first = isFromEnd ? kShownDateLength - fixed.size() : 0;
  std::string stored = isFromEnd ? "%" : "";
  for (std::size_t at = 0; at < fixed.size(); ++at) {
    const std::size_t place = first + at;
    const bool isMark = place == kFirstMark || place == kSecondMark;
    if (isMark != (fixed[at] == '-') && !(isMark && fixed[at] == '_')) return std::nullopt;
    if (!isMark) stored += fixed[at];
  }
  if (isFromStart) stored += '%';
  return stored;
}

std::optional<std::string> StoredDate(const TT24Field& aColumn, const std::string& aConstant, TDateUse aUse) {
  // Also the start of one, as "2024-06" is, which compared as written would match no stored date.
  static const TRegex kShownDate(R"(^\d{4}-\d\d)");
  static const TRegex kWholeDate(R"(^\d{4}-\d\d-\d\d$)");
  const bool isDate = kShownDate.IsMatch(aConstant);
  switch (aUse) {
    case duCompared:
      if (!isDate) return std::nullopt;
      if (aColumn.FieldType() == ftDate && kWholeDate.IsMatch(aConstant)) return RemoveChars(aConstant, "-");
      throw EParserError("Compare {} with a value in the form {}, not '{}'", aColumn.Name(), aColumn.Size(),
                         aConstant);
    case duPattern: {
      if (aConstant.find('-') == std::string::npos) return std::nullopt;
      auto stored = aColumn.FieldType() == ftDate ? StoredDatePattern(aConstant) : std::nullopt;
      if (stored) return stored;
      throw EParserError(
          "A pattern for {} is written '20240628' as stored, or as the start or the end of '2024-06-28', not "
          "'{}'",
          aColumn.Name(), aConstant);
    }
    case duInside:
      if (!isDate) return std::nullopt;
      throw EParserError(
          "'{}' meets {} inside an expression, where it cannot be read as a date; compare the column itself "
          "or "
          "write the date as stored ('20240628')",
          aConstant, aColumn.Name());
  }
  return std::nullopt;
}

}  // namespace

std::string ConvertDateConstants(std::string_view aSQL, const TT24Fields& aFields,
                                 const TDateConvertor& aConvert) {
  const TSQLParser parser(aSQL);
  TTokens tokens = parser.Select().FTokens;
  const auto replace = [&](const TExpression& aConstant, const TT24Field& aColumn, TDateUse aUse) {
    const auto text = aConvert(aColumn, aConstant.FText, aUse);
    if (!text) return;
    for (std::size_t at = aConstant.FRange.FBegin; at < aConstant.FRange.FEnd; ++at) tokens[at].FText.clear();
    tokens[aConstant.FRange.FBegin].FText = QuotedStr(*text);
  };
  const auto convertOperands = [&](const TExpression& aExpression) {
    if (!IsPredicate(aExpression)) return false;
    const std::span<const TExpression> operands(aExpression.FOperands);
    const bool isLike = aExpression.FKind == ekLike;
    // A pattern is read against its subject only, and an escape character leaves the places of its
    // characters unknown.
    const TT24Field* column = nullptr;
    for (const TExpression& operand : isLike ? operands.first(1) : operands) {
      if (!column) column = DateColumn(operand, aFields);
    }
    const bool isPattern = isLike && operands.size() == 2 && operands[1].IsConstant();
    const TT24Field* inside = column;
    for (const TExpression& operand : operands) {
      if (!inside) inside = DateColumnWithin(operand, aFields);
    }
    if (!inside) return false;
    for (const TExpression& operand : operands) {
      if (column && operand.IsConstant() && (!isLike || isPattern)) {
        replace(operand, *column, isLike ? duPattern : duCompared);
        continue;
      }
      std::vector<const TExpression*> constants;
      ConstantsWithin(operand, constants);
      for (const TExpression* constant : constants) replace(*constant, *inside, duInside);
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
