#include "server/sql/syntax.h"

#include <algorithm>

#include "platform/ascii.h"

namespace dravik {
namespace {

// Whether two pieces of text would read as one word, or open a comment, without a blank between them.
bool WouldFuse(char aLeft, char aRight) {
  const auto isWordChar = [](char aChar) {
    return IsLetter(aChar) || IsDigit(aChar) || static_cast<unsigned char>(aChar) >= 0x80 ||
           std::string_view("_$#@.").find(aChar) != std::string_view::npos;
  };
  return (isWordChar(aLeft) && isWordChar(aRight)) || (aLeft == '-' && aRight == '-') ||
         (aLeft == '/' && aRight == '*');
}

}  // namespace

bool TExpression::Any(const std::function<bool(const TExpression&)>& aTest) const {
  return aTest(*this) ||
         std::ranges::any_of(FOperands, [&](const TExpression& aOperand) { return aOperand.Any(aTest); });
}

std::span<const TToken> TSelect::Tokens(TTokenRange aRange) const {
  return std::span(FTokens).subspan(aRange.FBegin, aRange.FEnd - aRange.FBegin);
}

std::string TSelect::Text(TTokenRange aRange) const {
  return TextOf(Tokens(aRange));
}

std::string TSelect::ConvertOperands(const TExpression& aExpression, const TConvertor& aConvertor) const {
  std::vector<TReplacement> pieces;
  for (const TExpression& operand : aExpression.FOperands) {
    pieces.push_back({operand.FRange, aConvertor(operand)});
  }
  return Replace(aExpression.FRange, pieces);
}

std::string TSelect::Replace(TTokenRange aRange, const std::vector<TReplacement>& aPieces) const {
  std::string text;
  bool isAtSeam = false;
  const auto append = [&](std::size_t aBlanks, std::string_view aPiece) {
    if (aPiece.empty()) return;
    if (!text.empty())
      text.append(isAtSeam && aBlanks == 0 && WouldFuse(text.back(), aPiece[0]) ? 1 : aBlanks, ' ');
    text += aPiece;
  };

  auto piece = aPieces.begin();
  for (std::size_t at = aRange.FBegin; at < aRange.FEnd;) {
    const TToken& token = FTokens[at];
    if (piece != aPieces.end() && piece->FRange.FBegin == at) {
      isAtSeam = true;
      append(token.FBlanks, piece->FText);
      at = piece++->FRange.FEnd;
    } else {
      if (token.FKind != tkTags) append(token.FBlanks, token.FText);
      isAtSeam = token.FKind == tkTags;
      ++at;
    }
  }
  return text;
}

std::vector<const TExpression*> TSelect::Expressions() const {
  std::vector<const TExpression*> expressions;
  for (const TSelectItem& item : FItems) expressions.push_back(&item.FExpression);
  if (FWhere) expressions.push_back(&*FWhere);
  for (const TExpression& key : FGroupBy) expressions.push_back(&key);
  if (FHaving) expressions.push_back(&*FHaving);
  for (const TOrderItem& item : FOrderBy) expressions.push_back(&item.FExpression);
  return expressions;
}

}  // namespace dravik
