package dravik.coreclient.query;

import dravik.coreclient.record.Item;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Predicate;
import java.util.stream.Collectors;

/** True when any value of the left side stands in the relation to any value on the right. */
final class Comparison implements Condition {
  private final Operand left;
  private final Relation relation;
  private final List<Operand> right;

  Comparison(Operand left, Relation relation, List<Operand> right) {
    this.left = left;
    this.relation = relation;
    this.right = right;
  }

  @Override
  public Predicate<Item> bind(Scope scope) {
    Expression subject = left.bind(scope);
    if (right.get(0).kind != Operand.Kind.LITERAL) {
      Expression other = right.get(0).bind(scope);
      return item -> holds(subject.evaluate(item), Value.allOf(other.evaluate(item)));
    }
    List<Value> literals = new ArrayList<>();
    right.forEach(literal -> literals.addAll(Value.allOf(literal.text)));
    return item -> holds(subject.evaluate(item), literals);
  }

  private boolean holds(String field, List<Value> others) {
    for (Value value : Value.allOf(field)) {
      for (Value other : others) {
        if (relation.holds(value, other)) {
          return true;
        }
      }
    }
    return false;
  }

  @Override
  public String render(HostSyntax syntax) {
    return syntax.subject(left) + " " + relation + " "
        + right.stream().map(syntax::operand).collect(Collectors.joining(" "));
  }
}
