package dravik.coreclient.query;

import dravik.coreclient.record.Item;
import java.util.function.Predicate;

/** NOT: for a multi-valued field, true when no value matches. */
final class Negation implements Condition {
  private final Condition inner;

  Negation(Condition inner) {
    this.inner = inner;
  }

  @Override
  public Predicate<Item> bind(Scope scope) {
    return inner.bind(scope).negate();
  }

  @Override
  public String render(HostSyntax syntax) {
    return "NOT (" + inner.render(syntax) + ")";
  }
}
