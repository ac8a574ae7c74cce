package dravik.coreclient.query;

import dravik.coreclient.record.Item;
import dravik.coreclient.record.Numbers;
import java.math.BigDecimal;
import java.util.function.BinaryOperator;

/**
 * Compiles the text of an EVAL. As in the host's BASIC, ":" binds less tightly than arithmetic, either quote
 * makes a literal, and an empty value counts as 0.
 */
public final class EvalParser {
  private final Tokens tokens;
  private final Scope scope;

  private EvalParser(String text, Scope scope) {
    this.tokens = new Tokens(text);
    this.scope = scope;
  }

  public static Expression compile(String text, Scope scope) {
    EvalParser parser = new EvalParser(text, scope);
    Expression result = parser.concatenation();
    parser.tokens.expectEnd();
    return result;
  }

  private Expression concatenation() {
    Expression result = sum();
    while (tokens.take(":")) {
      Expression left = result;
      Expression right = sum();
      result = item -> left.evaluate(item) + right.evaluate(item);
    }
    return result;
  }

  private Expression sum() {
    Expression result = product();
    while (tokens.peek().is("+") || tokens.peek().is("-")) {
      BinaryOperator<BigDecimal> operation = tokens.next().is("+") ? BigDecimal::add : BigDecimal::subtract;
      result = arithmetic(result, operation, product());
    }
    return result;
  }

  private Expression product() {
    Expression result = factor();
    while (tokens.peek().is("*") || tokens.peek().is("/")) {
      BinaryOperator<BigDecimal> operation = tokens.next().is("*") ? BigDecimal::multiply : Numbers::divide;
      result = arithmetic(result, operation, factor());
    }
    return result;
  }

  private Expression factor() {
    if (tokens.take("-")) {
      return arithmetic(item -> "0", BigDecimal::subtract, tokens.nested(this::factor));
    }
    if (tokens.take("(")) {
      Expression inner = tokens.nested(this::concatenation);
      tokens.expect(")");
      return inner;
    }
    if (tokens.atEnd() || tokens.peek().kind == Token.Kind.SYMBOL) {
      throw tokens.unexpected();
    }
    if (tokens.peek().kind == Token.Kind.WORD) {
      return scope.column(tokens.name());
    }
    String literal = tokens.next().text;
    return item -> literal;
  }

  private static Expression arithmetic(
      Expression left, BinaryOperator<BigDecimal> operation, Expression right) {
    return item -> {
      try {
        return Numbers.format(operation.apply(number(left, item), number(right, item)));
      } catch (ArithmeticException error) {
        throw item.error("division by zero.");
      }
    };
  }

  private static BigDecimal number(Expression operand, Item item) {
    String value = operand.evaluate(item);
    return value.isEmpty() ? BigDecimal.ZERO : Numbers.require(value, item);
  }
}
