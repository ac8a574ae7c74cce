#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "server/sql/parser_error.h"
#include "server/sql/token.h"

namespace dravik {

// A place in the tokens of a statement, which must outlive it.
class TTokenCursor {
 public:
  explicit TTokenCursor(const TTokens& aTokens) : FTokens(aTokens) {}

  std::size_t Place() const { return FAt; }
  bool AtEnd() const { return FAt >= FTokens.size(); }

  // Behind the last token stands an empty symbol, which no rule accepts.
  const TToken& Peek(std::size_t aAhead = 0) const {
    return FAt + aAhead < FTokens.size() ? FTokens[FAt + aAhead] : FEnd;
  }
  bool SeesAny(std::span<const std::string_view> aTexts) const {
    return std::ranges::any_of(aTexts, [&](std::string_view aText) { return Peek().Is(aText); });
  }

  const TToken& Take() {
    if (AtEnd()) Fail();
    return FTokens[FAt++];
  }
  // Takes the next token if it is that key word or symbol.
  bool Accept(std::string_view aText) {
    if (!Peek().Is(aText)) return false;
    ++FAt;
    return true;
  }
  void Expect(std::string_view aText) {
    if (!Accept(aText)) Fail();
  }

  // Raises for the next token.
  [[noreturn]] void Fail() const {
    if (AtEnd()) throw EParserError("Unexpected end of statement");
    throw EParserError("Syntax error near \"{}\"", Peek().FText);
  }

 private:
  const TTokens& FTokens;
  const TToken FEnd{tkSymbol};
  std::size_t FAt = 0;
};

}  // namespace dravik
