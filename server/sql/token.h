#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {

enum TTokenKind {
  tkWord,        // a key word or a name, with its dots: select, @ID, OPEN.DATE, c.NAME
  tkQuotedName,  // "NAME"
  tkLiteral,     // 'text'
  tkNumber,      // without its sign
  tkSymbol,      // an operator or punctuation
  tkEval,        // EVAL(...) as a whole: what it encloses is jBASE BASIC, not SQL
  tkTags,        // [EX,2] or ;C.50
  tkInnerRows,   // kInnerRows
};

// Stands in an outer statement where its derived table stood.
inline constexpr std::string_view kInnerRows = "($$)";

struct TToken {
  // Whether this is that key word, in any case, or that symbol. Never true of quoted text.
  bool Is(std::string_view aText) const;
  bool IsName() const { return FKind == tkWord || FKind == tkQuotedName; }
  // A literal or a quoted name without its quotes, an EVAL without "EVAL(" and ")"; else the text.
  std::string Value() const;

  TTokenKind FKind = tkWord;
  std::string FText;  // as written
  // The blanks in front of it. A tab and a comment between "/*" and "*/" count one, a line break two.
  std::size_t FBlanks = 0;
};

using TTokens = std::vector<TToken>;

// Whether a word is one that every database reads as a single name: ASCII letters, digits, "_", "$", "#" and
// dots, led by a letter or "_".
bool IsPlainName(std::string_view aWord);

// Comments are dropped. Raises EParserError for an open quote, bracket or comment and for a character that
// has no meaning in a statement.
TTokens Tokenize(std::string_view aText);

// The tokens on one line, with the blanks between them.
std::string TextOf(std::span<const TToken> aTokens);

}  // namespace dravik
