package dravik.coreclient.query;

import dravik.coreclient.record.Item;
import java.util.List;
import java.util.function.Predicate;
import java.util.stream.Collectors;

/** Conditions joined by AND, or by OR. */
final class Junction implements Condition {
  private final boolean needsAll;
  private final List<Condition> parts;

  private Junction(boolean needsAll, List<Condition> parts) {
    this.needsAll = needsAll;
    this.parts = parts;
  }

  static Condition all(List<Condition> parts) {
    return parts.size() == 1 ? parts.get(0) : new Junction(true, parts);
  }

  static Condition any(List<Condition> parts) {
    return parts.size() == 1 ? parts.get(0) : new Junction(false, parts);
  }

  @Override
  public Predicate<Item> bind(Scope scope) {
    List<Predicate<Item>> tests = parts.stream().map(part -> part.bind(scope)).collect(Collectors.toList());
    return item -> {
      for (Predicate<Item> test : tests) {
        if (test.test(item) != needsAll) {
          return !needsAll;
        }
      }
      return needsAll;
    };
  }

  @Override
  public String render(HostSyntax syntax) {
    // Always in brackets, because the host's precedence depends on its emulation.
    return parts.stream()
        .map(part -> part.render(syntax))
        .collect(Collectors.joining(needsAll ? " AND " : " OR ", "(", ")"));
  }
}
