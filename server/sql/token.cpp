#include "server/sql/token.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "server/sql/parser_error.h"

namespace dravik {
namespace {

constexpr std::string_view kEval = "EVAL";
constexpr std::string_view kLineBreaks = "\r\n";

// Longer ones first.
constexpr auto kSymbols = std::to_array<std::string_view>(
    {"<>", "!=", "<=", ">=", "||", "=", "<", ">", "+", "-", "*", "/", "%", "(", ")", ",", ".", ";"});

// A no-break space, as text pasted from a web page has it: encoded twice, or once.
constexpr auto kNoBreakSpaces = std::to_array<std::string_view>({"\xC3\x82\xC2\xA0", "\xC2\xA0"});

constexpr bool IsPlainNameChar(char aChar) {
  return IsLetter(aChar) || IsDigit(aChar) || aChar == '_' || aChar == '$' || aChar == '#';
}

constexpr bool IsBlank(char aChar) {
  return aChar > 0 && aChar <= ' ';
}

class TTokenizer {
 public:
  explicit TTokenizer(std::string_view aText) : FText(aText) {}

  TTokens ReadAll() {
    TTokens tokens;
    for (std::size_t blanks = SkipGap(); FAt < FText.size(); blanks = SkipGap()) {
      tokens.push_back(ReadToken());
      tokens.back().FBlanks = blanks;
    }
    return tokens;
  }

 private:
  char At(std::size_t aPlace) const { return aPlace < FText.size() ? FText[aPlace] : '\0'; }
  bool Sees(std::string_view aText) const { return FText.substr(FAt).starts_with(aText); }

  std::size_t NoBreakSpaceAt(std::size_t aPlace) const {
    for (const std::string_view space : kNoBreakSpaces) {
      if (FText.substr(aPlace).starts_with(space)) return space.size();
    }
    return 0;
  }

  bool IsWordCharAt(std::size_t aPlace) const {
    const char letter = At(aPlace);
    if (static_cast<unsigned char>(letter) >= 0x80) return NoBreakSpaceAt(aPlace) == 0;
    return IsPlainNameChar(letter) || letter == '@';
  }

  bool SkipLineBreak() {
    if (kLineBreaks.find(At(FAt)) == std::string_view::npos) return false;
    FAt += Sees(kLineBreaks) ? 2 : 1;
    return true;
  }

  // Passes over blanks and comments, and gives the number of blanks that they stand for.
  std::size_t SkipGap() {
    std::size_t blanks = 0;
    std::size_t blanksBeforeLine = 0;  // 0 while still on the line of the last token
    while (FAt < FText.size()) {
      if (SkipLineBreak()) {
        blanksBeforeLine = blanks += 2;
      } else if (Sees("--")) {
        FAt = std::min(FText.find_first_of(kLineBreaks, FAt), FText.size());
        // A line that holds nothing but a comment goes as a whole.
        if (blanksBeforeLine > 0 && SkipLineBreak()) blanks = blanksBeforeLine;
      } else if (Sees("/*")) {
        FAt = PlaceBehind("*/", FAt + 2, "Comment is not closed");
        ++blanks;
      } else if (const std::size_t length = IsBlank(FText[FAt]) ? 1 : NoBreakSpaceAt(FAt)) {
        FAt += length;
        ++blanks;
      } else {
        break;
      }
    }
    return blanks;
  }

  std::size_t PlaceBehind(std::string_view aEnd, std::size_t aFrom, const char* aComplaint) const {
    const std::size_t place = FText.find(aEnd, aFrom);
    if (place == std::string_view::npos) throw EParserError(aComplaint);
    return place + aEnd.size();
  }

  std::size_t EndOfQuoted(std::size_t aPlace) const {
    const std::string_view quote = FText.substr(aPlace, 1);
    while (At(aPlace) == quote[0]) aPlace = PlaceBehind(quote, aPlace + 1, "Quote is not closed");
    return aPlace;
  }

  std::size_t EndOfDigits(std::size_t aPlace) const {
    while (IsDigit(At(aPlace))) ++aPlace;
    return aPlace;
  }

  std::size_t EndOfNumber() const {
    std::size_t end = EndOfDigits(FAt);
    if (At(end) == '.') end = EndOfDigits(end + 1);
    if (UpperCase(At(end)) == 'E') {
      const std::size_t exponent = end + (At(end + 1) == '+' || At(end + 1) == '-' ? 2 : 1);
      if (IsDigit(At(exponent))) end = EndOfDigits(exponent);
    }
    return end;
  }

  std::size_t EndOfWord(std::size_t aPlace) const {
    while (IsWordCharAt(aPlace) || (At(aPlace) == '.' && IsWordCharAt(aPlace + 1))) ++aPlace;
    return aPlace;
  }

  // The end of ";F" or ";C.50"; 0 when the ";" is followed by anything else.
  std::size_t EndOfSuffix() const {
    const std::size_t end = EndOfWord(FAt + 1);
    const std::string tag = UpperCase(FText.substr(FAt + 1, end - FAt - 1));
    const bool isType = tag == "C" || tag == "F" || tag == "D" || tag == "I";
    return isType || tag.starts_with("C.") || tag.starts_with("D.") ? end : 0;
  }

  TToken Take(TTokenKind aKind, std::size_t aEnd) {
    TToken token{aKind, std::string(FText.substr(FAt, aEnd - FAt))};
    FAt = aEnd;
    return token;
  }

  TToken ReadToken() {
    const char first = FText[FAt];
    if (first == '\'') return Take(tkLiteral, EndOfQuoted(FAt));
    if (first == '"') return Take(tkQuotedName, EndOfQuoted(FAt));
    if (first == '[') return ReadBracketTags();
    if (first == ';' && EndOfSuffix() != 0) return Take(tkTags, EndOfSuffix());
    if (Sees(kInnerRows)) return Take(tkInnerRows, FAt + kInnerRows.size());
    if (IsDigit(first) || (first == '.' && IsDigit(At(FAt + 1)))) {
      // A name may begin with a digit.
      if (!IsWordCharAt(EndOfNumber())) return Take(tkNumber, EndOfNumber());
      return Take(tkWord, EndOfWord(FAt));
    }
    if (IsWordCharAt(FAt)) return ReadWord();
    for (const std::string_view symbol : kSymbols) {
      if (Sees(symbol)) return Take(tkSymbol, FAt + symbol.size());
    }
    throw EParserError("Unexpected character \"{}\"", first);
  }

  TToken ReadBracketTags() {
    TToken token = Take(tkTags, PlaceBehind("]", FAt, "Square bracket is not closed"));
    std::ranges::replace_if(token.FText, IsBlank, ' ');
    return token;
  }

  TToken ReadWord() {
    TToken token = Take(tkWord, EndOfWord(FAt));
    if (!token.Is(kEval)) return token;
    const std::size_t endOfWord = FAt;
    SkipGap();
    if (Sees("(")) return {tkEval, token.FText + ReadBasicInBrackets()};
    FAt = endOfWord;
    return token;
  }

  std::string ReadBasicInBrackets() {
    std::string text;
    std::size_t depth = 0;
    do {
      if (FAt == FText.size()) throw EParserError("Bracket is not closed");
      const char letter = FText[FAt];
      if (letter == '\'' || letter == '"') {
        text += Take(tkLiteral, EndOfQuoted(FAt)).FText;
        continue;
      }
      if (letter == '(') ++depth;
      if (letter == ')') --depth;
      text += IsBlank(letter) ? ' ' : letter;
      ++FAt;
    } while (depth > 0);
    return text;
  }

  const std::string_view FText;
  std::size_t FAt = 0;
};

}  // namespace

bool TToken::Is(std::string_view aText) const {
  return (FKind == tkWord || FKind == tkSymbol) && SameText(FText, aText);
}

std::string TToken::Value() const {
  if (FKind == tkEval) return FText.substr(kEval.size() + 1, FText.size() - kEval.size() - 2);
  if (FKind != tkLiteral && FKind != tkQuotedName) return FText;
  const std::string quote = FText.substr(0, 1);
  return ReplaceAll(std::string_view(FText).substr(1, FText.size() - 2), quote + quote, quote);
}

bool IsPlainName(std::string_view aWord) {
  return !aWord.empty() && (IsLetter(aWord[0]) || aWord[0] == '_') &&
         std::ranges::all_of(aWord, [](char aChar) { return IsPlainNameChar(aChar) || aChar == '.'; });
}

TTokens Tokenize(std::string_view aText) {
  // A C library further down would take it for the end of the statement.
  if (aText.find('\0') != std::string_view::npos) throw EParserError("Unexpected NUL character");
  return TTokenizer(aText).ReadAll();
}

std::string TextOf(std::span<const TToken> aTokens) {
  std::string text;
  for (const TToken& token : aTokens) {
    if (!text.empty()) text.append(token.FBlanks, ' ');
    text += token.FText;
  }
  return text;
}

}  // namespace dravik
