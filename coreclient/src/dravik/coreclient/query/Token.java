package dravik.coreclient.query;

/** One piece of a condition, a sort clause or an expression. */
final class Token {
  enum Kind { WORD, NUMBER, SINGLE_QUOTED, DOUBLE_QUOTED, SYMBOL, END }

  final Kind kind;
  /** Without the quotes. */
  final String text;
  /** Whether a blank stands in front of it. */
  final boolean spaced;

  Token(Kind kind, String text, boolean spaced) {
    this.kind = kind;
    this.text = text;
    this.spaced = spaced;
  }

  /** Whether it is this key word or symbol; quoted text never is. */
  boolean is(String word) {
    return (kind == Kind.WORD || kind == Kind.SYMBOL) && text.equalsIgnoreCase(word);
  }
}
