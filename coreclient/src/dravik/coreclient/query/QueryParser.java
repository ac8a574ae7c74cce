package dravik.coreclient.query;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.function.Supplier;

/** Reads the selection language: "A = 1 AND NOT (B ='x' 'y' OR C LIKE 'z...')" and "BY A BY-DSND B". */
final class QueryParser {
  private final Tokens tokens;

  private QueryParser(String text) {
    tokens = new Tokens(text);
  }

  /** Null for an empty text. */
  static Condition condition(String text) {
    QueryParser parser = new QueryParser(text);
    Condition result = parser.tokens.atEnd() ? null : parser.disjunction();
    parser.tokens.expectEnd();
    return result;
  }

  static List<SortKey> sortKeys(String text) {
    QueryParser parser = new QueryParser(text);
    List<SortKey> keys = new ArrayList<>();
    while (!parser.tokens.atEnd()) {
      keys.add(parser.sortKey());
    }
    return keys;
  }

  private SortKey sortKey() {
    tokens.expect("BY");
    boolean descending = tokens.take("-");
    if (descending) {
      tokens.expect("DSND");
    }
    if (atLiteral()) {
      throw tokens.unexpected();
    }
    return new SortKey(operand(), descending);
  }

  private Condition disjunction() {
    return Junction.any(series("OR", this::conjunction));
  }

  private Condition conjunction() {
    return Junction.all(series("AND", this::factor));
  }

  private List<Condition> series(String word, Supplier<Condition> rule) {
    List<Condition> parts = new ArrayList<>();
    do {
      parts.add(rule.get());
    } while (tokens.take(word));
    return parts;
  }

  private Condition factor() {
    if (tokens.take("NOT")) {
      return new Negation(tokens.nested(this::factor));
    }
    if (tokens.take("(")) {
      Condition inner = tokens.nested(this::disjunction);
      tokens.expect(")");
      return inner;
    }
    return test(operand());
  }

  private Condition test(Operand subject) {
    if (tokens.peek().is("LIKE") || tokens.peek().is("UNLIKE")) {
      boolean wanted = tokens.next().is("LIKE");
      return new Like(subject, wanted, pattern());
    }
    Relation relation = Relation.of(tokens.peek());
    if (relation == null) {
      throw tokens.unexpected();
    }
    tokens.next();
    boolean isList = relation == Relation.EQ && atLiteral();
    return new Comparison(subject, relation, isList ? valueList() : Collections.singletonList(operand()));
  }

  private List<String> pattern() {
    List<String> parts = new ArrayList<>();
    do {
      parts.add(literal().text);
    } while (tokens.take(":"));
    return parts;
  }

  private List<Operand> valueList() {
    List<Operand> values = new ArrayList<>();
    do {
      values.add(literal());
    } while (atLiteral() && tokens.peek().spaced);
    return values;
  }

  private Operand operand() {
    if (atLiteral()) {
      return literal();
    }
    if (tokens.take("EVAL")) {
      return new Operand(Operand.Kind.EVAL, literal().text);
    }
    if (tokens.peek().kind != Token.Kind.WORD) {
      throw tokens.unexpected();
    }
    return new Operand(Operand.Kind.NAME, tokens.name());
  }

  private boolean atLiteral() {
    return tokens.peek().kind == Token.Kind.NUMBER || tokens.peek().kind == Token.Kind.SINGLE_QUOTED
        || atSign();
  }

  /** A sign touches its number: "A = 5 - 1" is arithmetic, not the list of 5 and -1. */
  private boolean atSign() {
    Token following = tokens.peekSecond();
    return (tokens.peek().is("-") || tokens.peek().is("+")) && following.kind == Token.Kind.NUMBER
        && !following.spaced;
  }

  private Operand literal() {
    if (!atLiteral()) {
      throw tokens.unexpected();
    }
    String sign = atSign() ? tokens.next().text : "";
    return new Operand(Operand.Kind.LITERAL, sign + tokens.next().text);
  }
}
