package dravik.coreclient.query;

import java.util.Arrays;
import java.util.List;
import java.util.function.IntPredicate;

/** The comparison operators, each with its spellings. Its name is the host's word for it. */
enum Relation {
  EQ(order -> order == 0, "="),
  NE(order -> order != 0, "<>", "!="),
  LT(order -> order < 0, "<"),
  LE(order -> order <= 0, "<="),
  GT(order -> order > 0, ">"),
  GE(order -> order >= 0, ">=");

  private final IntPredicate accepts;
  private final List<String> symbols;

  Relation(IntPredicate accepts, String... symbols) {
    this.accepts = accepts;
    this.symbols = Arrays.asList(symbols);
  }

  /** Null when the token is no operator. */
  static Relation of(Token token) {
    for (Relation relation : values()) {
      if (token.is(relation.name()) || relation.symbols.stream().anyMatch(token::is)) {
        return relation;
      }
    }
    return null;
  }

  boolean holds(Value left, Value right) {
    return accepts.test(left.compareWith(right));
  }
}
