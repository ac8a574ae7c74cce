package dravik.coreclient.query;

import dravik.coreclient.base.RequestException;
import dravik.coreclient.record.Numbers;
import dravik.coreclient.record.WireText;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Supplier;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** A text as a stream of tokens, with what every parser here needs to walk it. */
final class Tokens {
  private static final int DEEPEST_NESTING = 200;
  private static final Pattern UNQUOTED =
      Pattern.compile("[A-Za-z0-9@_.][A-Za-z0-9@_.$]*|<>|!=|<=|>=|.", Pattern.DOTALL);

  private final String source;
  private final List<Token> tokens = new ArrayList<>();
  private int position;
  private int depth;

  Tokens(String source) {
    this.source = source;
    Matcher unquoted = UNQUOTED.matcher(source);
    int place = 0;
    while (place < source.length()) {
      char first = source.charAt(place);
      if (first <= ' ') {
        place++;
      } else if (first == '\'' || first == '"') {
        place = addQuoted(place);
      } else {
        unquoted.find(place);
        addUnquoted(unquoted.group(), place);
        place = unquoted.end();
      }
    }
    add(Token.Kind.END, "", place);
  }

  /** A doubled quote stands for itself. Gives the place behind the closing quote. */
  private int addQuoted(int opening) {
    char quote = source.charAt(opening);
    StringBuilder text = new StringBuilder();
    int place = opening;
    while (place < source.length() && source.charAt(place) == quote) {
      int closing = source.indexOf(quote, place + 1);
      if (closing < 0) {
        throw error("a quote is not closed");
      }
      text.append(source, place == opening ? place + 1 : place, closing);
      place = closing + 1;
    }
    add(quote == '"' ? Token.Kind.DOUBLE_QUOTED : Token.Kind.SINGLE_QUOTED, text.toString(), opening);
    return place;
  }

  private void addUnquoted(String text, int start) {
    Token.Kind kind = Token.Kind.SYMBOL;
    if (Numbers.parse(text) != null) {
      kind = Token.Kind.NUMBER;
    } else if (text.matches("[A-Za-z0-9@_.].*")) {
      kind = Token.Kind.WORD;
    }
    add(kind, text, start);
  }

  private void add(Token.Kind kind, String text, int start) {
    tokens.add(new Token(kind, text, start > 0 && source.charAt(start - 1) <= ' '));
  }

  Token peek() {
    return tokens.get(position);
  }

  Token peekSecond() {
    return atEnd() ? peek() : tokens.get(position + 1);
  }

  /** Takes a word as the name of a column. */
  String name() {
    if (peek().is("NULL") || peekSecond().is("(")) {
      throw unexpected();
    }
    return next().text;
  }

  Token next() {
    return atEnd() ? peek() : tokens.get(position++);
  }

  boolean atEnd() {
    return peek().kind == Token.Kind.END;
  }

  boolean take(String word) {
    boolean found = peek().is(word);
    if (found) {
      position++;
    }
    return found;
  }

  void expect(String word) {
    if (!take(word)) {
      throw unexpected();
    }
  }

  void expectEnd() {
    if (!atEnd()) {
      throw unexpected();
    }
  }

  /** Runs a rule that may call itself, without letting a request exhaust the stack. */
  <T> T nested(Supplier<T> rule) {
    if (++depth > DEEPEST_NESTING) {
      throw error("it is nested too deeply");
    }
    T result = rule.get();
    depth--;
    return result;
  }

  RequestException unexpected() {
    return error(atEnd() ? "it ends too early" : "\"" + peek().text + "\" is not supported here");
  }

  private RequestException error(String problem) {
    return new RequestException(
        "Cannot evaluate %s: %s.", WireText.toUnicode(source), WireText.toUnicode(problem));
  }
}
